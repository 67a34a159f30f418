#pragma once

#include <QString>

namespace core {

// Installation settings ("NAME=value" lines): the file named by KALDO_SETTINGS,
// else /etc/kaldo-station/settings.env. A variable of the same name in the
// environment wins over the file. Secrets (role password) live only here.
QString setting(const QString& name, const QString& fallback = {});

}  // namespace core
