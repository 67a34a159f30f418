#pragma once

#include <QColor>
#include <QDialog>

class QKeyEvent;
class QLabel;
class QToolButton;

// The station's message window: a large coloured text (red errors, blue information)
// with OK, or Yes/No. Reused for every message; the caller sets what it needs.
class TF_ImpressaoEtiquetasMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;             // client panel: one form of the message
    QLabel* Label1 = nullptr;             // centred word-wrapped label above the buttons
    QToolButton* SpeedButton2 = nullptr;  // "&Sim": resultado 6, OK result
    QToolButton* SpeedButton3 = nullptr;  // "&Não": resultado 7, cancel result (also Esc)
    QToolButton* SpeedButton1 = nullptr;  // "&OK": resultado 1, OK result
    int resultado = 0;

    // Sound file of the window (the installation's error sound by default).
    QString arquivoSom;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    // Font colour and size of Panel1 or Label1.
    static void setFontColor(QWidget* w, const QColor& color, int pointSize);

    // The usual calling pattern in one call: text in Panel1 (or Label1 when
    // `emLabel`), red for errors and blue otherwise, OK alone or Sim/Não for a
    // question. Returns true for OK or Sim.
    bool Mostra(const QString& texto, bool erro, int tamanhoFonte, bool pergunta, bool emLabel = false);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
};
