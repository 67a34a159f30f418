#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A print spooler of the test's own: cupsd in the foreground with its configuration,
// spool, logs and socket in a temporary folder, no network port. While it lives the
// process's CUPS_SERVER names its socket (so the code under test and lpadmin talk to
// it); the previous value comes back when it stops.
class PrivateCups {
public:
    // True when cupsd and lpadmin are installed.
    static bool available();

    // extraConfig: lines added to cupsd.conf. Throws std::runtime_error when cupsd does
    // not come up.
    explicit PrivateCups(const QStringList& extraConfig = {});
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    QString socketPath() const;

    // A raw queue (no driver: jobs reach the device as they were sent), accepting jobs.
    void addRawQueue(const QString& name, const QString& deviceUri);
    void removeQueue(const QString& name);
    void setDefault(const QString& name);
    // The scheduler's log, for a failing test's report.
    QString errorLog() const;

private:
    void start();
    void stop();
    void admin(const QStringList& args);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QByteArray m_oldServer;
    bool m_hadServer = false;
};

}  // namespace testsupport
