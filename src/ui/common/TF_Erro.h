#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error dialog: every unexpected error of a handler ends here. The database turns
// the error into a text the operator can read; the original text is kept for support.
// Errors of the online accounting ("CTB_ONLINE") open the inconsistency list instead;
// a lost connection shows one plain text, the driver's words kept for support.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;      // translated message, read-only
    QString sMensagemTecnica;             // untranslated message
    QToolButton* SpeedButton1 = nullptr;  // "&OK"
    QMenu* PopupMenu1 = nullptr;          // menu of Memo1
    QAction* Copiarinformaestcnicas1 = nullptr;  // "Copiar informações técnicas"
    QAction* Fechar1 = nullptr;                  // "Fechar", Enter

    // The library's handler of unhandled errors. Never throws: whatever fails while
    // translating, the operator still sees the error's own text.
    void Translate(QObject* sender, const std::exception& e);

    void Copiarinformaestcnicas1Click();
    // The five lines put on the clipboard.
    QString informacoesTecnicas() const;

    // Alias of the database that translates (default "Data_Base").
    QString databaseName = QStringLiteral("Data_Base");

    // The text of an error as the database reported it.
    static QString messageOf(const std::exception& e);

private:
    void showTranslated(const QString& message);
    void ajustaAoTexto();
    void contabilizacaoOnline();
};

// The library's one error dialog (created at start-up, freed by LibExit).
extern TF_Erro* F_Erro;
