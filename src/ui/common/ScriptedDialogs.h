#pragma once

// Test helper: while alive it answers every modal window opened through the seam, in
// order of opening, and records what each window showed. Lives in the screen library
// so every module's tests can use it.

#include "ui/common/Dialogs.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QDialog;

namespace ui {

// What one modal window showed when it opened.
struct ShownDialog {
    QString className;   // e.g. "QMessageBox", "TF_Erro"
    QString objectName;
    QString title;       // window title
    QStringList texts;   // visible texts: labels, panels, message text, read-only edits, memos
    int result = 0;      // what the seam returned for it

    bool contains(const QString& fragment) const;  // any text (or the title) holds the fragment
};

class ScriptedDialogs {
public:
    // The action runs on the open (shown, not modal) dialog before it is answered. It
    // may fill edits or click a button; when it closes the dialog (done/accept/reject,
    // a button that closes) the dialog's own result is returned, otherwise `result`.
    using Action = std::function<void(QDialog*)>;

    ScriptedDialogs();
    ~ScriptedDialogs();  // restores the previous handler
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues an answer. For message boxes use the StandardButton value
    // (QMessageBox::Yes ...); for forms QDialog::Accepted / Rejected or a done() code.
    ScriptedDialogs& answer(int result, Action action = {});
    ScriptedDialogs& accept(Action action = {}) { return answer(1, std::move(action)); }
    ScriptedDialogs& reject(Action action = {}) { return answer(0, std::move(action)); }
    // Queues an action that decides by itself (it must close the dialog; if it does
    // not, the dialog is rejected).
    ScriptedDialogs& run(Action action) { return answer(0, std::move(action)); }

    // Answer given when the script has run out: the dialog is rejected (message boxes:
    // their escape button) and counted in unexpected().
    int unexpected() const { return m_unexpected; }
    int pending() const { return int(m_script.size()) - m_next; }

    const QVector<ShownDialog>& shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    const ShownDialog& last() const;       // throws std::out_of_range when nothing was shown
    const ShownDialog& at(int i) const { return m_shown.at(i); }
    bool anyContains(const QString& fragment) const;
    void clear() { m_shown.clear(); }

    // Texts a dialog shows right now (used for the record; handy in tests too).
    static QStringList visibleTexts(QDialog* dialog);

private:
    int handle(QDialog* dialog);

    struct Step {
        int result;
        Action action;
    };
    QVector<Step> m_script;
    int m_next = 0;
    int m_unexpected = 0;
    QVector<ShownDialog> m_shown;
    ModalHandler m_previous;
};

}  // namespace ui
