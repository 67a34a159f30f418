/*
 * Holds an INI text in memory as preamble lines plus sections in file order, and edits it there.
 * load() hands the file's bytes to parse(), which replaces everything held; lookups and edits go
 * through find(), and only save() puts the text built by toBytes() on disk. Comments and
 * unrecognised lines survive a rewrite, while blank lines and the spaces around keys and values do
 * not.
 */
#include "devices/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace devices {

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::load() {
    // Cleared before the file is tried, so a failed open leaves the object empty and not with its
    // former content.
    m_sections.clear();
    m_preamble.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(f.readAll());
    return true;
}

void IniFile::parse(const QByteArray& conteudo) {
    m_sections.clear();
    m_preamble.clear();
    const QString texto = QString::fromUtf8(conteudo);
    // Points into m_sections, so it is set again after each append, which may move the elements.
    Section* current = nullptr;
    // Views into the text: only what is kept is copied.
    for (QStringView line : QStringView(texto).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            m_sections.append(Section{t.mid(1, t.size() - 2).trimmed().toString(), {}});
            current = &m_sections.last();
            continue;
        }
        if (!current) {
            if (!t.isEmpty())
                m_preamble << line.toString();
            continue;
        }
        // Only the first "=" splits: "Cmd = a=b" gives the key "Cmd" and the value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        // A line with no key before its "=" is kept as it is, like a comment.
        if (eq <= 0 || t.startsWith(u';') || line.left(eq).trimmed().isEmpty()) {
            // Blank lines are dropped because toBytes() ends each section with one; keeping them
            // would lengthen the file at every rewrite.
            if (!t.isEmpty())
                current->entries.append({QString(), line.toString()});
            continue;
        }
        current->entries.append({line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString()});
    }
}

QStringList IniFile::sectionNames() const {
    QStringList nomes;
    for (const Section& s : m_sections)
        nomes << s.name;
    return nomes;
}

QByteArray IniFile::toBytes() const {
    QString out;
    for (const QString& l : m_preamble)
        out += l + "\r\n";
    for (const Section& s : m_sections) {
        out += '[' + s.name + "]\r\n";
        for (const auto& [k, v] : s.entries)
            out += k.isEmpty() ? v + "\r\n" : k + '=' + v + "\r\n";
        out += "\r\n";
    }
    return out.toUtf8();
}

bool IniFile::save() const {
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(toBytes());
    // The target file is replaced only here, and commit() also returns false if an earlier write
    // failed.
    return f.commit();
}

IniFile::Section* IniFile::find(const QString& name) {
    // With two sections of the same name the first one wins; the second is still written out but
    // cannot be reached by name.
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& name) const {
    return const_cast<IniFile*>(this)->find(name);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (!e.first.isEmpty() && e.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (!e.first.isEmpty() && e.first.compare(key, Qt::CaseInsensitive) == 0)
                return e.second;
    return fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (auto& e : s->entries)
        if (!e.first.isEmpty() && e.first.compare(key, Qt::CaseInsensitive) == 0) {
            e.second = value;
            return;
        }
    s->entries.append({key, value});
}

void IniFile::removeKey(const QString& section, const QString& key) {
    if (Section* s = find(section))
        s->entries.removeIf([&](const QPair<QString, QString>& e) {
            return !e.first.isEmpty() && e.first.compare(key, Qt::CaseInsensitive) == 0;
        });
}

}  // namespace devices
