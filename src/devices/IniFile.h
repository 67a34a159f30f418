#pragma once

#include <QList>
#include <QPair>
#include <QByteArray>
#include <QStringList>
#include <QString>

namespace devices {

// A small initialisation file in the Windows style: "[section]" headers and
// "key=value" lines. Sections and keys are found without regard to case; the
// empty section name is written as "[]". Lines it does not understand are kept.
class IniFile {
public:
    explicit IniFile(QString path);

    QString path() const { return m_path; }
    // Reads the file; a missing file reads as empty. False when it exists but
    // cannot be read.
    bool load();
    // Writes the whole file (UTF-8). False when it cannot be written.
    bool save() const;
    // The same reading and writing on bytes, without the file.
    void parse(const QByteArray& conteudo);
    QByteArray toBytes() const;
    QStringList sectionNames() const;

    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;  // key, value; empty key = verbatim line
    };
    Section* find(const QString& name);
    const Section* find(const QString& name) const;

    QString m_path;
    QList<Section> m_sections;
    QStringList m_preamble;  // lines before the first section
};

}  // namespace devices
