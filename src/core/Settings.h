#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace core {

// Installation settings ("NAME=value" lines): the file named by KALDO_SETTINGS,
// else /etc/kaldo-station/settings.env. A variable of the same name in the
// environment wins over the file. Secrets (role password) live only here.
QString setting(const QString& name, const QString& fallback = {});

// The value of `name` in the text of a settings file; empty when no line sets it.
std::optional<QString> valorConfiguracao(const QByteArray& conteudo, const QString& name);

}  // namespace core
