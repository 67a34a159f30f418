/*
 * Looks a setting up in the environment, then in the settings file, then uses the fallback. The
 * file is read again on each lookup that gets that far.
 */
#include "core/Settings.h"

#include <QFile>

namespace core {

// The first matching line wins. For example, export NAME="a b" loses the prefix, splits at the
// first equals sign and yields a b without its quotes.
std::optional<QString> valorConfiguracao(const QByteArray& conteudo, const QString& name) {
    for (const QByteArray& bruta : conteudo.split('\n')) {
        QString line = QString::fromUtf8(bruta).trimmed();
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const int eq = line.indexOf('=');
        if (eq <= 0 || line.startsWith('#'))
            continue;
        if (line.left(eq).trimmed() == name) {
            QString v = line.mid(eq + 1).trimmed();
            if (v.size() >= 2 && (v.startsWith('\'') || v.startsWith('"')) && v.endsWith(v.front()))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return std::nullopt;
}

QString setting(const QString& name, const QString& fallback) {
    QByteArray env = qgetenv(name.toUtf8().constData());
    // An empty environment variable counts as unset, but an empty value in the file is returned as
    // it is.
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    QString path = qEnvironmentVariable("KALDO_SETTINGS", QStringLiteral("/etc/kaldo-station/settings.env"));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        if (std::optional<QString> v = valorConfiguracao(f.readAll(), name))
            return *v;
    return fallback;
}

}  // namespace core
