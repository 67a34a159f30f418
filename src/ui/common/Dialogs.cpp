#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>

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
    // Who had the keyboard gets it back afterwards: without a window manager (kiosk
    // sessions) nobody else hands it back, and the next scan or key would go nowhere.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> window = QApplication::activeWindow();
    if (!window && focus)
        window = focus->window();
    auto giveBack = qScopeGuard([&] {
        if (!window || window == dialog || !window->isVisible())
            return;
        window->activateWindow();
        if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
    });
    // Copy: a handler may replace itself while it runs.
    if (ModalHandler h = handlerSlot())
        return h(dialog);
    return dialog->exec();
}

QString applicationTitle() {
    // The system's name, whatever program hosts the library.
    return QStringLiteral("Kaldo");
}

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& text,
                                       QMessageBox::StandardButtons buttons, const QString& title,
                                       QWidget* parent, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title.isEmpty() ? applicationTitle() : title, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // The station's answers are in its own language, whatever Qt translations the
    // machine has (none on a plain install: "Yes"/"No" in the middle of Portuguese).
    static const struct {
        QMessageBox::StandardButton botao;
        const char* texto;
    } respostas[] = {{QMessageBox::Yes, "&Sim"}, {QMessageBox::No, "&Não"}, {QMessageBox::Ok, "&OK"},
                     {QMessageBox::Cancel, "&Cancelar"}};
    for (const auto& r : respostas)
        if (QAbstractButton* b = box.button(r.botao))
            b->setText(QString::fromUtf8(r.texto));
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
