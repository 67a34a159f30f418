#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace ui {

namespace {
ModalHandler& handlerSlot() {
    static ModalHandler h;
    return h;
}
}  // namespace

void setModalHandler(ModalHandler handler) { handlerSlot() = std::move(handler); }
ModalHandler modalHandler() { return handlerSlot(); }

int execModal(QDialog* dialog) {
    if (!dialog)
        return QDialog::Rejected;
    // Copy: a handler may replace itself while it runs.
    if (ModalHandler h = handlerSlot())
        return h(dialog);
    return dialog->exec();
}

QString applicationTitle() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Kaldo") : name;
}

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& text,
                                       QMessageBox::StandardButtons buttons, const QString& title,
                                       QWidget* parent, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title.isEmpty() ? applicationTitle() : title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setWindowModality(Qt::ApplicationModal);
    const int r = execModal(&box);
    if (QAbstractButton* clicked = box.clickedButton())
        return box.standardButton(clicked);
    if (r != QDialog::Rejected && (buttons & QMessageBox::StandardButton(r)))
        return QMessageBox::StandardButton(r);
    // Closed without a button: the escape answer.
    if (QAbstractButton* esc = box.escapeButton())
        return box.standardButton(esc);
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    return QMessageBox::Ok;
}

}  // namespace ui
