#pragma once

// The one door through which every modal window of the station opens: message boxes,
// questions and modal forms. Production runs QDialog::exec(); tests install a handler
// (see ScriptedDialogs) that answers by script and never blocks.

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Receives the dialog instead of exec() and returns what exec() would have returned
// (QDialog::Accepted/Rejected, a done() code, or a QMessageBox::StandardButton).
using ModalHandler = std::function<int(QDialog*)>;

// Installs the handler used from now on; an empty handler restores exec().
void setModalHandler(ModalHandler handler);
ModalHandler modalHandler();

// Shows the dialog modally through the seam and returns its result. Afterwards the
// window and the control that had the keyboard get it back.
int execModal(QDialog* dialog);

// Message box through the seam. Returns the button pressed; Esc or closing returns
// the escape button (No for Yes/No questions).
QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       const QString& title = {}, QWidget* parent = nullptr,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

inline void information(const QString& text, const QString& title = {}, QWidget* parent = nullptr) {
    messageBox(QMessageBox::Information, text, QMessageBox::Ok, title, parent);
}
inline void warning(const QString& text, const QString& title = {}, QWidget* parent = nullptr) {
    messageBox(QMessageBox::Warning, text, QMessageBox::Ok, title, parent);
}
inline void error(const QString& text, const QString& title = {}, QWidget* parent = nullptr) {
    messageBox(QMessageBox::Critical, text, QMessageBox::Ok, title, parent);
}
// Yes/No question; true for Yes.
inline bool question(const QString& text, const QString& title = {}, QWidget* parent = nullptr) {
    return messageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, title, parent,
                      QMessageBox::Yes) == QMessageBox::Yes;
}

// Window title used by message boxes that are given none: the system's, not the
// host program's.
QString applicationTitle();

}  // namespace ui

#include "ui/common/ScriptedDialogs.h"
