// Writes pictures of the common windows when KALDO_SCREENSHOT_DIR is set, so that
// their look can be checked by eye; otherwise it only makes sure they render.
#include "ui/common/TCF_Login.h"
#include "ui/common/TF_Erro.h"
#include "ui/common/TF_ImpressaoEtiquetasMensagem.h"
#include "ui/common/TNumEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Shows the window, lets the pending layout and paint events run, and draws it into a picture. The
// picture must not be null even when nothing is saved.
void snap(QWidget* w, const QString& name) {
    w->show();
    QApplication::processEvents();
    const QPixmap p = w->grab();
    EXPECT_FALSE(p.isNull());
    const QString dir = qEnvironmentVariable("KALDO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // Creates missing parent directories too, and does no harm if the directory is already
        // there.
        QDir().mkpath(dir);
        p.save(dir + '/' + name + QStringLiteral(".png"));
    }
    w->hide();
}

TEST(Screenshots, CommonWindowsRender) {
    TCF_Login login;
    login.Edit1->setText(QStringLiteral("OPERADOR1"));
    // ClientArea is the parent, so this field and the one below are deleted together with login.
    auto* linha = new QComboBox(login.ClientArea);
    linha->addItem(QStringLiteral("DESOSSA 1"));
    login.Fields->addRow(QStringLiteral("Linha"), linha);
    auto* peso = new TNumEdit(login.ClientArea);
    peso->setDecimals(3);
    // Without the focus the field should show this as 1,234.500, which puts the separator and the
    // decimals in the picture.
    peso->setValue(1234.5);
    login.Fields->addRow(QStringLiteral("Peso"), peso);
    snap(&login, QStringLiteral("login"));

    TF_Erro erro;
    erro.Memo1->setPlainText(QStringLiteral("Registro já existe (empresa_pkey)."));
    snap(&erro, QStringLiteral("erro"));

    TF_ImpressaoEtiquetasMensagem msg;
    TF_ImpressaoEtiquetasMensagem::setFontColor(msg.Panel1, Qt::red, 20);
    // The text is set directly because Mostra would wait for an answer, and no script is there to
    // give one.
    msg.Panel1->setText(QStringLiteral("Deseja estornar a etiqueta 000123?"));
    msg.SpeedButton1->hide();
    snap(&msg, QStringLiteral("mensagem"));
}

}  // namespace
