#include "db/DataModule.h"

#include "core/Settings.h"
#include "db/Query.h"

namespace db {

TDataModule_Library* DataModule_Library = nullptr;

QString LanguageDispatcher::text(const QString& pt, const QString& es, const QString& en) const {
    if (m_active == 2 && !es.isEmpty())
        return es;
    if (m_active == 3 && !en.isEmpty())
        return en;
    return pt;
}

TDataModule_Library::TDataModule_Library() {
    Database1.afterConnect = [this](Database& d) { Database1AfterConnect(d); };
    Database1.afterReset = [this](Database& d) { Database1AfterReset(d); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // An adopted connection is the host's: only let go of it.
    Database1.detach();
    Database1.close();
}

void TDataModule_Library::DataModuleCreate() {
    // Control texts come from Qt itself; there is no separate toolkit dictionary to load.
}

QString TDataModule_Library::rolePassword() { return core::setting(QStringLiteral("KALDO_USER_ROLE_PASSWORD")); }

void TDataModule_Library::SetEmpresa(double empresa) {
    auto lock = Database1.lock();
    Query q(Database1);
    q.setSql(QStringLiteral("SELECT pkg_kaldo.set_empresa(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
    m_company = empresa;
    m_companyKnown = true;
}

bool TDataModule_Library::rememberCompany() {
    auto lock = Database1.lock();
    try {
        Query q(Database1);
        q.setSql(QStringLiteral("select pkg_kaldo.get_empresa() EMPRESA from dual"));
        q.open();
        m_company = q.fieldByName(QStringLiteral("EMPRESA")).asFloat();
        m_companyKnown = true;
    } catch (const DbError&) {
        m_companyKnown = false;
    }
    return m_companyKnown;
}

double TDataModule_Library::sessionCompany(const Database& d) const {
    if (m_companyKnown)
        return m_company;
    bool ok = false;
    const double empresa = d.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    return ok ? empresa : 1.0;
}

// Prepares a connection the module opened by itself the way the host prepares its own.
void TDataModule_Library::Database1AfterConnect(Database& d) {
    auto lock = d.lock();
    m_companyKnown = false;  // a new session starts from DEFAULT COMPANY
    prepareSession(d, true);
}

void TDataModule_Library::Database1AfterReset(Database& d) { prepareSession(d, !d.adopted()); }

void TDataModule_Library::prepareSession(Database& d, bool ownConnection) {
    auto lock = d.lock();
    // Operators reach the plant's objects through KALDO_USER; the layer proves the
    // installation's role password on every session, and without it the session
    // reads nothing of the station's.
    if (!d.estacaoHabilitada())
        throw DbError(QStringLiteral("Senha da role KALDO_USER não confere. Verifique a configuração da instalação."));
    (void)ownConnection;
    Query nls(d);
    nls.setSql(QStringLiteral("SELECT kaldo.set_nls_parameters()"));
    nls.execSql();

    const double empresa = sessionCompany(d);
    Query q(d);
    q.setSql(QStringLiteral("SELECT pkg_kaldo.set_empresa(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
    m_company = empresa;
    m_companyKnown = true;
}

}  // namespace db
