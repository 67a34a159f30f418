#pragma once

#include <QString>

#include <stdexcept>

namespace core {

class PastaInsegura : public std::runtime_error {
public:
    explicit PastaInsegura(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A folder only this user can use: created with mode 0700 (and its missing parents)
// when absent; an existing one must be a real folder owned by this user that nobody
// else may write, else PastaInsegura names it. Files of the station (PORT.INI, label
// files) live only in such folders, so another account cannot plant or read them.
QString PastaPrivada(const QString& caminho);

// The user's own temporary folder: $TMPDIR when set, else $XDG_RUNTIME_DIR, else
// "<system temp>/kaldo-<uid>", each checked as above.
QString PastaTemporariaDoUsuario();

}  // namespace core
