// Station screen: the GRF graphics button. After a product entry the layouts of the
// current order are looked up; when any layout needs graphic packages the button shows,
// and it opens the package window over the layouts of the order (key list 99).
#include "station/TF_ImpressaoEtiquetas.h"

#include "db/Services.h"
#include "station/TF_ImpressaoEtiquetaInternaGRF.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guard.h"

#include <QToolButton>

#include <memory>

namespace {

// One branch of the layouts of an order that need packages, by the item's layout column.
QStringList ramoCarregaGRF(const QString& colunaItem, bool primeiro) {
    // The column name is spliced into the text because a bind parameter can carry a value but not
    // an identifier; the order itself stays a bind. The program tag goes into the first branch
    // only, and for the others %1 becomes nothing.
    return {
        QStringLiteral("SELECT %1 LG.ID_LAYOUT_EXP").arg(primeiro ? QStringLiteral("/*PRG# 4902*/") : QString()),
        QStringLiteral("  FROM KALDO_VEN.LAYOUT_EXP_GRF LG"),
        QStringLiteral("  JOIN KALDO_PCP.PACOTE_GRF PG ON PG.ID_PACOTE_GRF = LG.ID_PACOTE_GRF"),
        QStringLiteral("  JOIN KALDO_PCP.ITEM_TABELA_PCP I ON I.%1 = LG.ID_LAYOUT_EXP").arg(colunaItem),
        QStringLiteral(" WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP"),
    };
}

}  // namespace

// Sets up a chain: opening Q_GRF runs Q_GRFAfterOpen, which opens Q_CarregaGRF for the same order,
// whose own handler shows the button. ReabreGRF calls this only while Q_GRF has no text, so the
// click is connected once.
void TF_ImpressaoEtiquetas::montaQueriesGRF() {
    Q_GRF.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ I.ID_ITEM_TABELA_PCP, I.ID_TABELA_PCP,"),
        QStringLiteral("       NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP,"),
        QStringLiteral("       I.ID_LAYOUT_EXP_SECUNDARIO, I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_ETIQUETA_PALLET,"),
        QStringLiteral("       PA.LAYOUT_PALLET_HOMOGENEO, I.SEQUENCIAL_PRODUTO, LP.CODIGO_EMPRESA"),
        QStringLiteral("  FROM KALDO_PCP.LINHA_PRODUCAO LP"),
        QStringLiteral("  JOIN KALDO_PCP.TABELA_PCP T ON T.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO"),
        QStringLiteral("  JOIN KALDO_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP"),
        QStringLiteral("  JOIN KALDO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN KALDO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN KALDO_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = LP.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE T.ID_TABELA_PCP IN (SELECT C.NUMERO FROM KALDO.CLAUSULA_IN C WHERE C.CHAVE = 88)"),
        QStringLiteral(" ORDER BY I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP"),
    });
    // Four branches, one for each layout column of the item, each with the same parameter name, so
    // Q_GRFAfterOpen sets the order by name once.
    QStringList carrega;
    const QStringList colunas{QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO"),
                              QStringLiteral("ID_LAYOUT_EXP_REPROCESSO"), QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")};
    for (const QString& c : colunas) {
        // An empty list marks the first pass: no UNION ALL before it, and the flag passed to
        // ramoCarregaGRF is true. From the second column on the list has lines, so both turn
        // round.
        if (!carrega.isEmpty())
            carrega << QStringLiteral(" UNION ALL");
        carrega << ramoCarregaGRF(c, carrega.isEmpty());
    }
    Q_CarregaGRF.setSql(carrega);
    Q_GRF.afterOpen = [this](db::Query&) { Q_GRFAfterOpen(); };
    Q_CarregaGRF.afterOpen = [this](db::Query&) { Q_CarregaGRFAfterOpen(); };
    ui::connectGuarded(btnCarregarGRF, &QToolButton::clicked, this, &TF_ImpressaoEtiquetas::btnCarregarGRFClick);
}

void TF_ImpressaoEtiquetas::ReabreGRF() {
    // Made on first use: the button stays hidden until then.
    if (Q_GRF.sql().isEmpty())
        montaQueriesGRF();
    Q_GRF.close();
    // Called by hand, between close and open: the statement picks its orders from key list 88, so
    // the list has to be written before the open or the rows would be those of an earlier order.
    Q_GRFBeforeOpen();
    Q_GRF.open();
}

void TF_ImpressaoEtiquetas::Q_GRFBeforeOpen() {
    db::GravaClausulaIn(88, {ordemAtual()});
}

// An order without items stops the chain here: the lookup is not opened and the button keeps the
// visibility it had.
void TF_ImpressaoEtiquetas::Q_GRFAfterOpen() {
    if (Q_GRF.isEmpty())
        return;
    Q_GRF.first();
    Q_CarregaGRF.close();
    // Key list 88 holds a single order, so every row has the same ID_TABELA_PCP and the first row
    // is enough.
    Q_CarregaGRF.paramByName(QStringLiteral("ID_TABELA_PCP"))
        .setAsFloat(Q_GRF.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat());
    Q_CarregaGRF.open();
}

void TF_ImpressaoEtiquetas::Q_CarregaGRFAfterOpen() {
    // Shown whatever the lookup returns: plant IT may load graphics for any order.
    btnCarregarGRF->setVisible(true);
}

void TF_ImpressaoEtiquetas::btnCarregarGRFClick() {
    auto janela = std::make_unique<TF_ImpressaoEtiquetaInternaGRF>(nullptr);
    QVector<QVariant> layouts;
    // One column more than the lookup uses: the homogeneous pallet layout, which comes from the
    // company's parameters and not from the item.
    const QStringList colunas{QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO"),
                              QStringLiteral("ID_LAYOUT_EXP_REPROCESSO"), QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET"),
                              QStringLiteral("LAYOUT_PALLET_HOMOGENEO")};
    Q_GRF.disableControls();
    for (Q_GRF.first(); !Q_GRF.eof(); Q_GRF.next())
        for (const QString& c : colunas) {
            const db::Field f = Q_GRF.fieldByName(c);
            // A missing layout goes in as 0 instead of being skipped, and repeated layouts are
            // kept, so three items always give fifteen entries.
            layouts << (f.isNull() ? 0.0 : f.asFloat());
        }
    Q_GRF.first();
    Q_GRF.enableControls();
    // The window object already exists at this point, but its constructor ran before the list was
    // written; only what it reads from execModal on finds the layouts of this order.
    db::GravaClausulaIn(99, layouts);
    ui::execModal(janela.get());
}
