#pragma once

#include <QDateTime>

#include <functional>

namespace host {

// The warning shown instead of the login when the clocks are too far apart.
extern const char* const kClockWarning;

// True when server and local clock differ by more than three hours (0.125 day).
// Both are wall-clock readings and are compared as such, whatever their time zones.
bool clocksTooFarApart(const QDateTime& server, const QDateTime& local);

// The local clock the modal login compares with the server's; tests pin it.
// An empty function restores the computer's clock.
void setLocalClock(std::function<QDateTime()> clock);

// Ex_F_ImpressaoEtiquetasLogin. Modal: checks the clocks (a warning and nothing else
// when they differ), shows the login through the modal seam and returns when it and
// the station screen have closed; the login is freed. Not modal: shows the login and
// returns at once; it stays alive until LibExit. Raises what the database raises.
// Does nothing after LibExit.
void openLogin(bool modal);

}  // namespace host
