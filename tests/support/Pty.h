#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// A pseudo-terminal pair standing in for a serial device: the code under test opens
// slavePath() like a serial port; the test plays the device on the master side.
// Raw mode, so bytes pass unchanged in both directions.
class Pty {
public:
    Pty();   // throws std::runtime_error when no pseudo-terminal is available
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Writes everything to the master side (what the device sends).
    void write(const QByteArray& data);
    // What the code under test wrote: waits up to timeoutMs for the first byte, then
    // takes what is there. Empty when nothing came.
    QByteArray read(int timeoutMs = 1000);
    // Reads until `count` bytes arrived or timeoutMs passed.
    QByteArray readExactly(int count, int timeoutMs = 2000);

    // Closes the master side: the device "disappears" for whoever holds the slave.
    void closeMaster();
    bool masterOpen() const { return m_master >= 0; }

private:
    int m_master = -1;
    int m_slaveKeep = -1;  // keeps the slave alive while nobody else holds it
    QString m_slavePath;
};

}  // namespace testsupport
