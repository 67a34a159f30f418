/*
 * Puts its own handler in the place of the current modal one, so that a dialog is shown, recorded
 * and finished within one call instead of waiting in a modal loop. answer() fills a queue;
 * handle() takes one step from it per dialog, collects the texts with visibleTexts(), runs the
 * step's action and returns the result to the code that opened the dialog. The records stay in
 * m_shown, which last() and anyContains() read afterwards. Steps have to be queued before the
 * dialog they are meant for opens, because handle() does not wait for one.
 */
#include "ui/common/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <stdexcept>

namespace ui {

bool ShownDialog::contains(const QString& fragment) const {
    if (title.contains(fragment))
        return true;
    for (const QString& t : texts)
        if (t.contains(fragment))
            return true;
    return false;
}

// The handler captures this, so the object must outlive its installation. Nested instances have to
// be destroyed in reverse order, since each puts back the handler it found.
ScriptedDialogs::ScriptedDialogs() : m_previous(modalHandler()) {
    setModalHandler([this](QDialog* d) { return handle(d); });
}

ScriptedDialogs::~ScriptedDialogs() { setModalHandler(m_previous); }

ScriptedDialogs& ScriptedDialogs::answer(int result, Action action) {
    m_script.push_back({result, std::move(action)});
    return *this;
}

const ShownDialog& ScriptedDialogs::last() const {
    if (m_shown.isEmpty())
        throw std::out_of_range("no dialog was shown");
    return m_shown.last();
}

bool ScriptedDialogs::anyContains(const QString& fragment) const {
    for (const ShownDialog& d : m_shown)
        if (d.contains(fragment))
            return true;
    return false;
}

QStringList ScriptedDialogs::visibleTexts(QDialog* dialog) {
    QStringList out;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        out << box->text();
        if (!box->informativeText().isEmpty())
            out << box->informativeText();
    }
    const auto widgets = dialog->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(dialog))
            continue;
        // The first matching class decides the text. A line edit with another echo mode than
        // Normal gives an empty string, which keeps typed passwords out of the record.
        QString t;
        if (auto* l = qobject_cast<QLabel*>(w))
            t = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            t = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            t = g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            t = e->echoMode() == QLineEdit::Normal ? e->text() : QString();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            t = p->toPlainText();
        else if (auto* x = qobject_cast<QTextEdit*>(w))
            t = x->toPlainText();
        // A message box's text was added above and comes again from its label; this test records
        // it once.
        if (!t.isEmpty() && !out.contains(t))
            out << t;
    }
    return out;
}

int ScriptedDialogs::handle(QDialog* dialog) {
    // Events or the action may delete the dialog; the guard then turns null, and the steps below
    // check it before touching the dialog.
    QPointer<QDialog> guard(dialog);
    ShownDialog rec;
    rec.className = QString::fromLatin1(dialog->metaObject()->className());
    rec.objectName = dialog->objectName();

    const bool scripted = m_next < m_script.size();
    // m_next moves on before the action runs, so a dialog opened by that action takes the
    // following step.
    Step step = scripted ? m_script[m_next++] : Step{QDialog::Rejected, {}};
    if (!scripted)
        ++m_unexpected;

    // Open it the way exec() would (show events run), without a loop of its own.
    bool finished = false;
    // The lambda refers to a local variable, so the connection must be cut before this function is
    // left while the dialog still exists.
    const QMetaObject::Connection watch =
        QObject::connect(dialog, &QDialog::finished, dialog, [&finished](int) { finished = true; });
    dialog->setResult(0);
    dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    if (guard) {
        rec.title = dialog->windowTitle();
        rec.texts = visibleTexts(dialog);
    }
    // An action may open another dialog, which appends its own record: the outer one keeps index 0
    // while the inner gets 1.
    const int index = int(m_shown.size());
    m_shown.push_back(rec);

    int result = step.result;
    if (step.action && guard) {
        try {
            step.action(dialog);
        } catch (...) {
            // The failure belongs to the code that opened the dialog, as with exec().
            if (guard) {
                dialog->hide();
                QObject::disconnect(watch);
            }
            throw;
        }
    }

    if (guard) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (finished) {
            result = dialog->result();
            if (box && box->clickedButton())
                result = box->standardButton(box->clickedButton());
        } else if (box) {
            // Answer a message box by pressing the scripted button, or its escape button.
            QAbstractButton* b = scripted ? box->button(QMessageBox::StandardButton(step.result)) : nullptr;
            // A scripted value without a matching button, such as 0 from reject(), falls back to
            // the escape button.
            if (!b)
                b = box->escapeButton();
            if (b) {
                b->click();
                result = box->standardButton(b);
            }
        } else {
            dialog->done(result);
        }
        dialog->hide();
        QObject::disconnect(watch);
    }
    m_shown[index].result = result;
    return result;
}

}  // namespace ui
