#pragma once

#include "labels/HostStatus.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace labels {

// The socket steps shared by the network printer route and the status queries. Every
// wait is bounded by the time-out given; nothing here raises SIGPIPE.
namespace tcplink {

struct Address {
    QString host;
    QString port;
};
// The address of a "tcp://host:port" port name (letter case of the scheme ignored,
// IPv6 hosts in brackets); none for any other port name. An address without a usable
// host or port still comes back, for connect() to refuse.
std::optional<Address> address(const QString& portName);

// A connected non-blocking socket, or -1 with the reason.
int connect(const Address& address, int connectMs, QString& error);

// Sends every byte; false when the socket took nothing for timeoutMs or failed
// (reset true when the printer cut the connection).
bool sendAll(int fd, const QByteArray& data, int timeoutMs, QString& error, bool* reset = nullptr);

enum class Reply {
    Answered,  // a status that parsed
    NoAnswer,  // nothing usable within the time (silence, or an answer that did not parse)
    Broken,    // the connection was reset or closed by the printer
};
// Sends the host status query and reads its answer. Bytes that came before the answer
// was complete and do not parse count as no answer.
Reply queryStatus(int fd, int timeoutMs, HostStatus& status, QString& error);

}  // namespace tcplink

}  // namespace labels
