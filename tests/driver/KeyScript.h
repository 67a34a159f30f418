#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Plays a script of operator steps on the program's windows, one step at a time from
// a timer of the event loop (modal loops included), and logs each step with its time.
//
// Script lines (blank lines and "#" comments skipped):
//   wait-window REGEX [S]     until the active window's title matches (S seconds, default 60);
//                             the window found is where the following steps work
//   wait-text NAME REGEX [S]  until the widget named NAME (a label or an edit) shows matching text
//   wait-enabled NAME [S]     until the widget named NAME is enabled (S seconds, default 60)
//   focus NAME                give the widget named NAME the focus
//   key SPEC                  one key with modifiers, as QKeySequence writes it ("F5", "Shift+Tab")
//   type TEXT                 the text's characters, one key each
//   type-env VAR              the text of environment variable VAR (kept out of the script)
//   scale TEXT                TEXT as one line to the file KALDO_DRIVER_SCALE names (the scale's input)
//   sleep MS                  wait
//   label NAME [S]            until the widget NAME shows (S seconds, default 10); a message
//                             window instead, or none in time, is logged as "refused" with
//                             its text, closed, and the script goes on
//   shot FILE                 a picture of the active window
//   mark TEXT                 only a line in the log
//   quit                      close every window until the program ends
// Log (the file KALDO_DRIVER_LOG names): "<ISO time>\t<ok|fail>\t<n>\t<step>[\t<why>]";
// after a failed step the script stops and the log ends with "fail".
class KeyScript : public QObject {
    Q_OBJECT
public:
    explicit KeyScript(const QString& scriptPath);

private:
    void tick();
    // True when the step is done, false to try again at the next tick; sets m_why.
    bool run(const QStringList& words, const QString& line);
    QWidget* target() const;
    QWidget* named(const QString& name) const;
    void log(const QString& status, const QString& line, const QString& why = {});

    QStringList m_lines;
    int m_next = 0;
    QElapsedTimer m_stepClock;
    QTimer m_timer;
    QFile m_log;
    QString m_why;
    QPointer<QWidget> m_home;  // the window the last wait-window found
    bool m_stopped = false;
    bool m_quitting = false;
};
