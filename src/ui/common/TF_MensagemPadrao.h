#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Standard message: one text and Ok, optionally with the error sound.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    QLabel* lblMsg = nullptr;
    QPushButton* btnOk = nullptr;   // "Ok", default, OK result
    QPushButton* btnSim = nullptr;  // "&Sim", yes result
    QPushButton* btnNao = nullptr;  // "&Não", no result
    bool DisparaSomErro = false;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows `texto` (trimmed) in a standard message with the font size given, plays the
// error sound when asked, and returns when the operator has closed it. Safe to call
// from a worker thread: the window opens on the screen thread and the caller waits.
void ExibeMensagemPadrao(const QString& texto, int tamanhoFonte, bool disparaSomErro);
