/*
 * Drives the running Qt application from a text script, one step per line, and logs the outcome of
 * each step. A repeating timer calls tick, which hands the current line to run; a finished step
 * moves on to the next, an unfinished one is tried again at the next tick, and a failed one stops
 * the script. Waiting is therefore polling, and the application's event loop keeps turning between
 * attempts. Steps share the line index, the clock restarted after each finished step, and the
 * window last matched by wait-window, which the label step needs to tell a message box from the
 * station's own window.
 */
#include "KeyScript.h"

#include <QApplication>
#include <QDateTime>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kTickMs = 50;

// A missing or non-numeric word gives the default: "wait-window Main" waits 60 s, "wait-window
// Main 5" waits 5 s.
int seconds(const QStringList& w, int at, int byDefault) {
    bool ok = false;
    const int s = w.value(at).toInt(&ok);
    return ok ? s : byDefault;
}

// Widgets other than labels and line edits yield an empty text, so a wait-text pattern is matched
// against "" for them.
QString textOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

}  // namespace

KeyScript::KeyScript(const QString& scriptPath) {
    QFile f(scriptPath);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        m_lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    m_log.setFileName(qEnvironmentVariable("KALDO_DRIVER_LOG", QStringLiteral("/dev/stderr")));
    m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    // An empty file still splits into one empty line, so the list is empty only when the file
    // could not be opened. No step runs then.
    if (m_lines.isEmpty())
        log(QStringLiteral("fail"), scriptPath, QStringLiteral("cannot read the script"));
    connect(&m_timer, &QTimer::timeout, this, &KeyScript::tick);
    m_timer.start(kTickMs);
    m_stepClock.start();
}

// Writes one tab-separated entry: time, status, script line counted from 1, the step, and the
// reason if there is one. Call it before m_next advances, or the number is that of the following
// line.
void KeyScript::log(const QString& status, const QString& line, const QString& why) {
    QString out = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char('\t') + status + QLatin1Char('\t') +
                  QString::number(m_next + 1) + QLatin1Char('\t') + line;
    if (!why.isEmpty())
        out += QLatin1Char('\t') + why;
    m_log.write(out.toUtf8() + '\n');
}

// Keys go to the focused widget; a modal window, then the active window, stand in when nothing has
// the focus. Null when there is none of them.
QWidget* KeyScript::target() const {
    if (QWidget* f = QApplication::focusWidget())
        return f;
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    return QApplication::activeWindow();
}

// Hidden top-level windows are skipped, but a child found in a visible one may itself be hidden,
// so callers that need it on screen must check.
QWidget* KeyScript::named(const QString& name) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        if (auto* w = top->findChild<QWidget*>(name))
            return w;
    }
    return nullptr;
}

void KeyScript::tick() {
    // After quit, every tick closes what it can and sends Escape to what remains, since closing
    // one window may leave or reveal another.
    if (m_quitting) {
        QApplication::closeAllWindows();
        if (QWidget* t = target())
            QTest::keyClick(t, Qt::Key_Escape);
        return;
    }
    if (m_stopped)
        return;
    // Steps that finish at once follow each other within one tick; the loop leaves on a step still
    // waiting, a failure, a key step or quit.
    while (m_next < m_lines.size()) {
        const QString line = m_lines.at(m_next).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            ++m_next;
            continue;
        }
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        m_why.clear();
        if (!run(words, line)) {
            if (!m_why.isEmpty()) {
                log(QStringLiteral("fail"), line, m_why);
                m_stopped = true;
            }
            return;  // again at the next tick
        }
        log(QStringLiteral("ok"), line);
        ++m_next;
        m_stepClock.restart();
        if (m_quitting)
            return;
        // Keys take effect through the event loop: one key step a tick.
        if (words.first() == QLatin1String("key") || words.first().startsWith(QLatin1String("type")))
            return;
    }
}

// Returns true when the step is done. False with m_why empty means try again at the next tick;
// false with m_why set ends the script.
bool KeyScript::run(const QStringList& w, const QString& line) {
    const QString cmd = w.first();
    const qint64 elapsed = m_stepClock.elapsed();
    // Counts from the end of the previous step, not from this step's first attempt.
    const auto timedOut = [&](int s) { return elapsed > qint64(s) * 1000; };
    if (cmd == QLatin1String("wait-window")) {
        // The line was split at spaces, so a pattern cannot contain one; "Main.window" matches the
        // title "Main window".
        const QRegularExpression re(w.value(1));
        QWidget* win = QApplication::activeModalWidget();
        if (!win)
            win = QApplication::activeWindow();
        if (win && re.match(win->windowTitle()).hasMatch()) {
            m_home = win;
            return true;
        }
        if (timedOut(seconds(w, 2, 60)))
            m_why = QStringLiteral("the window is \"%1\"").arg(win ? win->windowTitle() : QStringLiteral("none"));
        return false;
    }
    if (cmd == QLatin1String("wait-text")) {
        const QRegularExpression re(w.value(2));
        QWidget* x = named(w.value(1));
        if (x && re.match(textOf(x)).hasMatch())
            return true;
        if (timedOut(seconds(w, 3, 60)))
            m_why = x ? QStringLiteral("it shows \"%1\"").arg(textOf(x)) : QStringLiteral("no such widget");
        return false;
    }
    if (cmd == QLatin1String("wait-enabled")) {
        // A button that answers its key only once the station allows it (the weight's
        // confirm button after two equal stable readings): the key waits for it.
        QWidget* x = named(w.value(1));
        if (x && x->isEnabled())
            return true;
        if (timedOut(seconds(w, 2, 60)))
            m_why = x ? QStringLiteral("it stays disabled") : QStringLiteral("no such widget");
        return false;
    }
    if (cmd == QLatin1String("focus")) {
        QWidget* x = named(w.value(1));
        if (!x) {
            if (timedOut(10))
                m_why = QStringLiteral("no such widget");
            return false;
        }
        x->setFocus();
        return true;
    }
    if (cmd == QLatin1String("key")) {
        const QKeySequence seq(w.value(1));
        QWidget* t = target();
        if (seq.isEmpty() || !t) {
            m_why = t ? QStringLiteral("not a key") : QStringLiteral("no window has the focus");
            return false;
        }
        const QKeyCombination k = seq[0];
        // Queued: a key that opens a modal window must not hold this step's timer.
        QPointer<QWidget> to(t);
        QTimer::singleShot(0, t, [to, k] {
            if (to)
                QTest::keyClick(to, k.key(), k.keyboardModifiers());
        });
        return true;
    }
    if (cmd == QLatin1String("type") || cmd == QLatin1String("type-env")) {
        // Plain type keeps the spaces inside the text. With type-env the log shows just the
        // variable's name, because it records the script line.
        const QString text = cmd == QLatin1String("type") ? line.section(QLatin1Char(' '), 1)
                                                          : qEnvironmentVariable(qPrintable(w.value(1)));
        QWidget* t = target();
        if (!t) {
            m_why = QStringLiteral("no window has the focus");
            return false;
        }
        QPointer<QWidget> to(t);
        QTimer::singleShot(0, t, [to, text] {
            if (to)
                QTest::keyClicks(to, text);
        });
        return true;
    }
    if (cmd == QLatin1String("scale")) {
        const QByteArray path = qgetenv("KALDO_DRIVER_SCALE");
        // Non-blocking, so a pipe with no reader makes the open fail instead of freezing the
        // application's event loop.
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_NONBLOCK);
        const QByteArray text = line.section(QLatin1Char(' '), 1).toUtf8() + '\n';
        if (fd < 0 || ::write(fd, text.constData(), size_t(text.size())) != text.size()) {
            if (fd >= 0)
                ::close(fd);
            m_why = QStringLiteral("cannot write to the scale (%1)").arg(QString::fromLocal8Bit(path));
            return false;
        }
        ::close(fd);
        return true;
    }
    // Milliseconds since the previous step, checked once a tick: "sleep 120" ends at the first
    // tick at or after 120 ms.
    if (cmd == QLatin1String("sleep"))
        return elapsed >= w.value(1).toInt();
    if (cmd == QLatin1String("label")) {
        // The label of the box the operator asked for: the station flashes its
        // confirmation panel; a message instead is the box refused, said in the log and
        // closed, and the shift goes on.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_home.data() && modal->isVisible()) {
            QStringList texts;
            for (QLabel* l : modal->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().trimmed().isEmpty())
                    texts << l->text().simplified();
            log(QStringLiteral("refused"), line, texts.join(QLatin1String(" / ")));
            QPointer<QWidget> to(modal);
            QTimer::singleShot(0, modal, [to] {
                if (to)
                    QTest::keyClick(to, Qt::Key_Return);
            });
            return true;
        }
        QWidget* x = named(w.value(1));
        if (x && x->isVisible())
            return true;
        // Running out of time is logged as refused but still finishes the step, with m_why left
        // empty, so the script goes on.
        if (timedOut(seconds(w, 2, 10))) {
            log(QStringLiteral("refused"), line, QStringLiteral("no label within %1 s").arg(seconds(w, 2, 10)));
            return true;
        }
        return false;
    }
    if (cmd == QLatin1String("shot")) {
        QWidget* win = QApplication::activeModalWidget();
        if (!win)
            win = QApplication::activeWindow();
        if (win)
            win->grab().save(w.value(1));
        return true;
    }
    // Does nothing itself; its "ok" entry puts a timestamp in the log.
    if (cmd == QLatin1String("mark"))
        return true;
    if (cmd == QLatin1String("quit")) {
        m_quitting = true;
        return true;
    }
    m_why = QStringLiteral("unknown step");
    return false;
}
