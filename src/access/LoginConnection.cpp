#include "access/LoginConnection.h"

#include <QRegularExpression>
#include <QVector>

#include <libpq-fe.h>

#include <string.h>

namespace acesso {

namespace {

// Options of the host connection that never go to the check connection: the
// identity is the typed one, and a password file or service could answer for an
// empty or wrong password.
bool excluded(const QByteArray& keyword) {
    static const QVector<QByteArray> skip = {"user", "password", "passfile", "service", "host", "hostaddr",
                                             "port", "dbname", "replication"};
    return skip.contains(keyword);
}

void wipeBytes(QByteArray& b) {
    if (!b.isEmpty())
        explicit_bzero(b.data(), size_t(b.size()));
    b.clear();
}

}  // namespace

LoginConnection::LoginConnection(const QString& databaseName) : m_db(databaseName) {}

LoginConnection::~LoginConnection() { disconnect(); }

void LoginConnection::wipe(QString& text) {
    // fill() writes in place when the text is not shared; a shared text is detached
    // first and the other holder keeps its copy, so callers drop those first.
    if (!text.isEmpty())
        text.fill(QChar(u'\0'));
    text.clear();
}

void LoginConnection::setServerFrom(const db::Database& host) {
    m_server.clear();
    auto set = [this](const QByteArray& key, const QByteArray& value) {
        for (auto& kv : m_server) {
            if (kv.first == key) {
                kv.second = value;
                return;
            }
        }
        m_server.append({key, value});
    };
    PGconn* h = host.handle();
    if (h) {
        if (PQconninfoOption* opts = PQconninfo(h)) {
            for (PQconninfoOption* o = opts; o->keyword; ++o) {
                QByteArray key(o->keyword);
                if (!o->val || excluded(key))
                    continue;
                set(key, QByteArray(o->val));
            }
            // The host's options may hold its password: wipe libpq's copy too.
            for (PQconninfoOption* o = opts; o->keyword; ++o)
                if (o->val && strcmp(o->keyword, "password") == 0)
                    explicit_bzero(o->val, strlen(o->val));
            PQconninfoFree(opts);
        }
        if (const char* v = PQhost(h); v && *v)
            set("host", v);
        if (const char* v = PQport(h); v && *v)
            set("port", v);
        if (const char* v = PQdb(h); v && *v)
            set("dbname", v);
    }
    // An explicit server of the host's parameter list wins: host[:port][/dbname].
    const QString server = host.paramValue(QStringLiteral("SERVER NAME")).trimmed();
    if (!server.isEmpty()) {
        static const QRegularExpression re(QStringLiteral("^([^:/]+)(?::(\\d+))?(?:/(.+))?$"));
        auto m = re.match(server);
        if (m.hasMatch()) {
            set("host", m.captured(1).toUtf8());
            if (!m.captured(2).isEmpty())
                set("port", m.captured(2).toUtf8());
            if (!m.captured(3).isEmpty())
                set("dbname", m.captured(3).toUtf8());
        }
    }
    bool timeout = false;
    for (const auto& kv : m_server)
        timeout = timeout || kv.first == "connect_timeout";
    if (!timeout)
        set("connect_timeout", "10");
}

bool LoginConnection::connect(const QString& user, QString& password) {
    disconnect();
    QByteArray pw = password.toUtf8();
    wipe(password);
    const QByteArray userName = user.trimmed().toUtf8();
    if (pw.isEmpty() || userName.isEmpty()) {
        wipeBytes(pw);
        return false;
    }

    QVector<const char*> keys, values;
    for (const auto& kv : m_server) {
        keys.append(kv.first.constData());
        values.append(kv.second.constData());
    }
    keys.append("user");
    values.append(userName.constData());
    keys.append("password");
    values.append(pw.constData());
    // Nothing but the typed password may answer for the user.
    keys.append("passfile");
    values.append("/dev/null");
    keys.append(nullptr);
    values.append(nullptr);

    PGconn* c = PQconnectdbParams(keys.constData(), values.constData(), 0);
    wipeBytes(pw);
    // A server that let the user in without asking for the password proved nothing.
    if (!c || PQstatus(c) != CONNECTION_OK || !PQconnectionUsedPassword(c)) {
        if (c)
            PQfinish(c);
        return false;
    }
    m_conn = c;
    m_db.adopt(m_conn);
    return true;
}

void LoginConnection::disconnect() {
    m_db.detach();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

bool LoginConnection::connected() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

}  // namespace acesso
