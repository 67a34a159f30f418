#pragma once

#include "labels/HostStatus.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <mutex>

namespace labels {

// What the process knows of each network printer's status, by port name: whether the
// printer answers the host status query at all, and what it said last. A printer
// that never answered is printed to without queries; one that answered before and
// falls silent is not ready. Any thread.
class PrinterStatusBoard {
public:
    enum class Support { Unknown, Answers, Silent };
    struct View {
        Support support = Support::Unknown;
        QString notReadyText;  // empty: ready (or nothing known)
        qint64 atMs = 0;       // when it was last heard of (monotonic ms), 0 never
    };

    View view(const QString& port) const;
    Support support(const QString& port) const { return view(port).support; }

    // A status answer.
    void answered(const QString& port, const HostStatus& status);
    // No answer within the time: not ready when the printer answered before, else it
    // is taken for a printer without status. Returns the support it leaves.
    Support silent(const QString& port);
    // Not ready for a reason the answer itself does not carry (no answer after the
    // label was sent).
    void notReady(const QString& port, const QString& text);

    // Called, on the thread that recorded it, after anything was recorded for a port.
    using Listener = std::function<void(const QString& port)>;
    int subscribe(Listener listener);
    void unsubscribe(int id);

    // Forgets everything (tests start each printer afresh).
    void clear();

private:
    void record(const QString& port, const std::function<void(View&)>& change);

    mutable std::mutex m_mutex;
    QHash<QString, View> m_ports;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

// The one board of the process; never destroyed.
PrinterStatusBoard& printerStatusBoard();

}  // namespace labels
