#pragma once

// What the soak program runs its stations against: a database cluster of its own
// (made with the project's scripts/db.sh in a folder of its own, restarted by the
// soak's faults, removed at the end: no other cluster is ever touched) and virtual
// printers it can kill, restart, freeze and thaw.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace benchsupport {

class OwnCluster {
public:
    // Creates and starts the cluster and points this process (and its children) at
    // it: KALDO_PG_DIR, PGHOST, PGPORT, KALDO_SETTINGS. Throws when it cannot.
    OwnCluster();
    ~OwnCluster();  // stops the cluster and removes its folder
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    void stop();
    void start();
    QString folder() const { return m_dir; }

private:
    void run(const QString& what);
    QString m_dir;
};

// printer-sim on a port of its own; every start writes its jobs into a new subfolder.
class SoakPrinter {
public:
    explicit SoakPrinter(const QString& folder);
    ~SoakPrinter();
    SoakPrinter(const SoakPrinter&) = delete;
    SoakPrinter& operator=(const SoakPrinter&) = delete;

    QString portName() const;
    void kill();      // SIGKILL: gone, connections refused
    void restart();   // on the same port
    void freeze();    // SIGSTOP: takes connections (the kernel does), reads nothing
    void thaw();      // SIGCONT
    // Box numbers of the complete labels stored so far, one entry a label.
    QStringList printedBoxes() const;

private:
    void launch();
    QString m_folder;
    quint16 m_port = 0;
    pid_t m_pid = -1;
    int m_runs = 0;
};

}  // namespace benchsupport
