#pragma once

#include "db/Database.h"

#include <QString>

namespace db {

// Active interface language: 1 Portuguese, 2 Spanish, 3 English.
class LanguageDispatcher {
public:
    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language) { m_active = (language >= 1 && language <= 3) ? language : 1; }
    // Picks the text of the active language; an empty translation falls back to Portuguese.
    QString text(const QString& pt, const QString& es = {}, const QString& en = {}) const;

private:
    int m_active = 1;
};

// Owns the shared connection "Data_Base" and the language setting for the library.
class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();  // detaches from an adopted connection without closing it

    Database Database1{QStringLiteral("Data_Base")};
    LanguageDispatcher siLangDispatcher_Main;

    // Role password of KALDO_USER for own connections; an installation setting read
    // from the environment (KALDO_USER_ROLE_PASSWORD) or the settings file.
    static QString rolePassword();

    void SetEmpresa(double empresa);
    // Takes note of the company the session works for now (the host set it on the
    // connection it handed over); a reset session gets it back. False when it could
    // not be read: DEFAULT COMPANY of the parameter list stands in.
    bool rememberCompany();

private:
    void DataModuleCreate();
    void Database1AfterConnect(Database& db);
    // The host's preparation of a session, for a reset connection: formats and
    // company; an own connection also enables its role first.
    void Database1AfterReset(Database& db);
    void prepareSession(Database& db, bool ownConnection);
    double sessionCompany(const Database& db) const;

    // Company of the session as last set or read; unknown until then. Guarded by
    // the connection's lock (a reset may happen on any thread).
    double m_company = 0;
    bool m_companyKnown = false;
};

// The library's one data module, null before start-up and after finish.
extern TDataModule_Library* DataModule_Library;

}  // namespace db
