#pragma once

#include "db/Query.h"
#include "ui/common/TF_Global_Form5.h"

#include <QVariant>
#include <QVariantMap>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolButton;
class QueryTableModel;

enum pgStyle { pgSingle, pgWordSearch };

// The station's lookup dialog: any query, searched by a word in one of its columns,
// ordered by a click on a column title; returns one column of the chosen row.
class TF_PesquisaGlobal5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    db::Query Query;
    QueryTableModel* Model = nullptr;
    QTableView* DBGrid1 = nullptr;
    QFrame* pnlPesquisa = nullptr;       // search panel
    QLineEdit* Word_Search = nullptr;
    QComboBox* ComboBox1 = nullptr;      // column searched
    QComboBox* ComboBox2 = nullptr;      // operator
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QAction* Localizar1 = nullptr;       // "&Localizar", F3
    QAction* OK1 = nullptr;              // "OK", Enter
    QAction* Cancela1 = nullptr;         // "Cancela", Esc

    static const QStringList Operadores;  // "Iniciado" ... "<>"
    static constexpr const char* kWhereMarker = "/* Clausula WHERE */";
    static constexpr const char* kOrderMarker = "/* Clausula ORDER BY */";
    static constexpr const char* kValueParam = "PESQUISA_VALOR";

    // Shows the lookup modally. `colunaResultado`, `campoInicial` and `operadorInicial`
    // are 1-based. Returns true when a row was chosen; `resultado` holds the value of
    // its column `colunaResultado`, null when cancelled. `parametros` binds parameters
    // of the caller's statement by name.
    bool Open(const QString& sql, int colunaResultado, int campoInicial, int operadorInicial, pgStyle estilo,
              const QString& campoOrdem, QVariant& resultado, const QVariantMap& parametros = {});

    void B_LocalizaClick();
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1TitleClick(int column);

    // The search line for the current choices (without the marker), e.g.
    //   WHERE Upper(CAST("descricao" AS varchar)) LIKE :PESQUISA_VALOR ESCAPE '\'
    // and the value bound to it.
    QString condicao(QString* valor) const;

    int currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reopen();
    bool keyPreview(QKeyEvent* key);
    int indexOfLine(const QString& line) const;

    pgStyle m_estilo = pgWordSearch;
    int m_colunaResultado = 1;
};

// The library's lookup dialog (created at start-up).
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
