#include "devices/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace devices {

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::load() {
    m_sections.clear();
    m_preamble.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    Section* current = nullptr;
    for (QString line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            m_sections.append(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            current = &m_sections.last();
            continue;
        }
        if (!current) {
            if (!t.isEmpty())
                m_preamble << line;
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq <= 0 || t.startsWith(';')) {
            if (!t.isEmpty())
                current->entries.append({QString(), line});
            continue;
        }
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return true;
}

bool IniFile::save() const {
    QString out;
    for (const QString& l : m_preamble)
        out += l + "\r\n";
    for (const Section& s : m_sections) {
        out += '[' + s.name + "]\r\n";
        for (const auto& [k, v] : s.entries)
            out += k.isEmpty() ? v + "\r\n" : k + '=' + v + "\r\n";
        out += "\r\n";
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.toUtf8());
    return f.commit();
}

IniFile::Section* IniFile::find(const QString& name) {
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
