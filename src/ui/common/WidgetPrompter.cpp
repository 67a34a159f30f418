/*
 * Turns a question from UI-free code into a message box: the icon and button set are mapped to
 * their QMessageBox values, messageBox asks the question, and the button it returns is mapped back
 * to a MsgResult.
 */
#include "ui/common/WidgetPrompter.h"

#include "ui/common/Dialogs.h"

namespace ui {

core::MsgResult WidgetPrompter::message(const QString& text, core::MsgIcon icon, core::MsgButtons buttons,
                                        const QString& caption) {
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case core::MsgIcon::None: i = QMessageBox::NoIcon; break;
    case core::MsgIcon::Information: i = QMessageBox::Information; break;
    case core::MsgIcon::Warning: i = QMessageBox::Warning; break;
    case core::MsgIcon::Error: i = QMessageBox::Critical; break;
    case core::MsgIcon::Question: i = QMessageBox::Question; break;
    }
    // Ok stays the default button for Ok and OkCancel; the two sets with Yes replace it, since
    // they hold no Ok button.
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    QMessageBox::StandardButton def = QMessageBox::Ok;
    switch (buttons) {
    case core::MsgButtons::Ok: b = QMessageBox::Ok; break;
    case core::MsgButtons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
    case core::MsgButtons::YesNo: b = QMessageBox::Yes | QMessageBox::No; def = QMessageBox::Yes; break;
    case core::MsgButtons::YesNoCancel:
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        def = QMessageBox::Yes;
        break;
    }
    switch (messageBox(i, text, b, caption, nullptr, def)) {
    case QMessageBox::Yes: return core::MsgResult::Yes;
    case QMessageBox::No: return core::MsgResult::No;
    case QMessageBox::Cancel: return core::MsgResult::Cancel;
    // Covers Ok itself and any value from messageBox that has no case above.
    default: return core::MsgResult::Ok;
    }
}

}  // namespace ui
