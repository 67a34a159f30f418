#include "host/LoginEntry.h"

#include "core/Prompt.h"
#include "db/Services.h"
#include "host/Lifecycle.h"
#include "ui/common/Dialogs.h"

#include "access/TF_ImpressaoEtiquetasLogin.h"

using StationLogin = TF_ImpressaoEtiquetasLogin;

#include <QPointer>
#include <QScopeGuard>

#include <stdexcept>

namespace host {

const char* const kClockWarning = "Data/hora do servidor é muito diferente do computador local.";

namespace {

std::function<QDateTime()> g_localClock;

QDateTime localNow() { return g_localClock ? g_localClock() : QDateTime::currentDateTime(); }

// The wall-clock reading as if it were UTC, so that two readings compare by what
// their clocks show.
qint64 wallMs(const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch(); }

}  // namespace

bool clocksTooFarApart(const QDateTime& server, const QDateTime& local) {
    constexpr qint64 limit = 3LL * 60 * 60 * 1000;  // 0.125 day
    const qint64 diff = wallMs(server) - wallMs(local);
    return diff > limit || diff < -limit;
}

void setLocalClock(std::function<QDateTime()> clock) { g_localClock = std::move(clock); }

void openLogin(bool modal) {
    if (isFinished())
        return;
    if (!startUp())
        throw std::runtime_error("the station library has no GUI application");

    if (!modal) {
        // No clock check: the host decided not to wait for the operator.
        auto* login = new StationLogin(nullptr);
        keepLogin(login);
        login->show();
        return;
    }

    // Freed on every way out, unless the login already freed itself on closing.
    QPointer<StationLogin> login = new StationLogin(nullptr);
    auto release = qScopeGuard([&login] { delete login.data(); });
    if (clocksTooFarApart(db::DataHoraServidor(), localNow())) {
        core::showMessage(QString::fromUtf8(kClockWarning), core::MsgIcon::Warning, core::MsgButtons::Ok);
        return;
    }
    // Returns once the login, and the station screen it opened on top, are closed.
    ui::execModal(login.data());
}

}  // namespace host
