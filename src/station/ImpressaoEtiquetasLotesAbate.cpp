// Slaughter lots of the box being prepared: the operator lists the slaughter lots (by
// their sequence) and the pieces from each; every row is checked against the raw
// material of the order, and the box's piece count is the sum of the rows. The rows
// live in the local result set Q_LoteAbate; the two fields edit its current row and
// the grid below them lists the rows.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "core/SilentStop.h"
#include "station/EventHook.h"
#include "ui/common/Guard.h"
#include "ui/common/HabilitaControles.h"
#include "ui/common/TF_MensagemPadrao.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using core::silentStop;
using EditState = db::Query::EditState;
using station::KeyHook;
using station::inteiro;

namespace {

// isAncestorOf does not count the widget itself, so equality is tested apart. The null tests
// matter because focusChanged passes null when the focus comes from or goes to no widget of the
// application.
bool dentroDe(const QWidget* w, const QWidget* grupo) {
    return w && grupo && (w == grupo || grupo->isAncestorOf(w));
}

// What the current row (or the row being edited) holds in a column, as typed.
QString textoCampo(const db::Query& q, const char* campo) {
    // A null cell, or a column without text, gives an empty string, so the caller can put the
    // result straight into a field or grid cell.
    bool nulo = true;
    const QString* t = q.cellAt(q.fieldIndex(QString::fromLatin1(campo)), &nulo);
    return nulo || !t ? QString() : *t;
}

// Setting the text of a QLineEdit moves its cursor to the end and drops its undo history, so it is
// written just when it differs. The comparison ignores outer spaces because gravaCamposLote stores
// trimmed text: with "12 " in the field and "12" in the row, the field is left as the operator
// typed it.
void mostraTexto(QLineEdit* e, const QString& texto) {
    if (e->text().trimmed() != texto)
        e->setText(texto);
}

}  // namespace

// ---------------------------------------------------------------------------- the panels

void TF_ImpressaoEtiquetas::montaPainelLoteAbate(QBoxLayout* destino) {
    // Both panels share one row, with stretch 3 for the entry group and 2 for the summary. They
    // are built hidden, and the widgets start without rows; ligaEventosLote connects them to the
    // result sets, so it has to run after this method.
    auto* linhaPaineis = new QHBoxLayout;
    linhaPaineis->setSpacing(8);

    pnlLoteAbate = new QFrame(ClientArea);
    pnlLoteAbate->setObjectName(QStringLiteral("pnlLoteAbate"));
    auto* pla = new QVBoxLayout(pnlLoteAbate);
    pla->setContentsMargins(0, 0, 0, 0);
    GroupBox3 = new QGroupBox(QStringLiteral("Lote Abate (F3)"), pnlLoteAbate);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    pla->addWidget(GroupBox3);
    auto* g = new QGridLayout(GroupBox3);
    dbeNumeroLote = new QLineEdit(GroupBox3);
    dbeNumeroLote->setObjectName(QStringLiteral("dbeNumeroLote"));
    dbeQuantidadePecas = new QLineEdit(GroupBox3);
    dbeQuantidadePecas->setObjectName(QStringLiteral("dbeQuantidadePecas"));
    dbeQuantidadePecas->setAlignment(Qt::AlignRight);
    auto* lblNumero = new QLabel(QStringLiteral("Número Lote"), GroupBox3);
    lblNumero->setBuddy(dbeNumeroLote);
    auto* lblPecas = new QLabel(QStringLiteral("Qtd de peças"), GroupBox3);
    lblPecas->setBuddy(dbeQuantidadePecas);
    b_confirmaLote = new QPushButton(QStringLiteral("Confirma (F5)"), GroupBox3);
    b_confirmaLote->setObjectName(QStringLiteral("b_confirmaLote"));
    b_confirmaLote->setEnabled(false);  // until the group is entered
    DBCtrlGrid3 = new QTableWidget(0, 2, GroupBox3);
    DBCtrlGrid3->setObjectName(QStringLiteral("DBCtrlGrid3"));
    DBCtrlGrid3->setHorizontalHeaderLabels({QStringLiteral("Número Lote"), QStringLiteral("Qtd de peças")});
    DBCtrlGrid3->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBCtrlGrid3->verticalHeader()->setVisible(false);
    DBCtrlGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid3->setFocusPolicy(Qt::NoFocus);  // the two fields keep the keyboard
    DBCtrlGrid3->setMaximumHeight(150);
    g->addWidget(lblNumero, 0, 0);
    g->addWidget(lblPecas, 0, 1);
    g->addWidget(dbeNumeroLote, 1, 0);
    g->addWidget(dbeQuantidadePecas, 1, 1);
    g->addWidget(b_confirmaLote, 1, 2);
    // The grid spans the three columns taken by the two fields and the confirm button above it.
    g->addWidget(DBCtrlGrid3, 2, 0, 1, 3);
    pnlLoteAbate->setVisible(false);
    linhaPaineis->addWidget(pnlLoteAbate, 3);

    pnlResumoLote = new QFrame(ClientArea);
    pnlResumoLote->setObjectName(QStringLiteral("pnlResumoLote"));
    auto* pr = new QVBoxLayout(pnlResumoLote);
    pr->setContentsMargins(0, 0, 0, 0);
    grdResumoLote = new QTableWidget(0, 2, pnlResumoLote);
    grdResumoLote->setObjectName(QStringLiteral("grdResumoLote"));
    grdResumoLote->setHorizontalHeaderLabels({QStringLiteral("Lote Abate"), QStringLiteral("Quantidade")});
    grdResumoLote->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdResumoLote->verticalHeader()->setVisible(false);
    grdResumoLote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResumoLote->setFocusPolicy(Qt::NoFocus);
    grdResumoLote->setMaximumHeight(190);
    pr->addWidget(grdResumoLote);
    pnlResumoLote->setVisible(false);
    linhaPaineis->addWidget(pnlResumoLote, 2);
    destino->addLayout(linhaPaineis);

    montaRastreabilidade();
}

// Rebuilds the contents of a group box that already exists, then keeps the four value labels in
// members so that they can be updated later.
void TF_ImpressaoEtiquetas::montaRastreabilidade() {
    gbRastreabilidadePc->setTitle(QStringLiteral("Rastreabilidade Peças"));
    // A widget accepts one layout at a time, so the present one has to go before the grid is
    // installed. Deleting a layout does not delete the widgets it arranged.
    delete gbRastreabilidadePc->layout();
    auto* g = new QGridLayout(gbRastreabilidadePc);
    auto valor = [this](const char* nome) {
        auto* l = new QLabel(QStringLiteral("0"), gbRastreabilidadePc);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700;"));
        return l;
    };
    lblProduzidas = valor("lblProduzidas");
    lblRestante = valor("lblRestante");
    lblPecasTotais = valor("lblPecasTotais");
    lblProduzidasGrupo = valor("lblProduzidasGrupo");
    // Title and value stay paired here: each pair takes one column, the title in row 0 and the
    // value in row 1, so a new figure needs just one more entry.
    const std::pair<const char*, QLabel*> campos[] = {
        {"Produzidas", lblProduzidas}, {"Restante", lblRestante},
        {"Peças Totais", lblPecasTotais}, {"Produzidas Grupo", lblProduzidasGrupo}};
    int coluna = 0;
    for (const auto& [titulo, rotulo] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(titulo), gbRastreabilidadePc), 0, coluna);
        g->addWidget(rotulo, 1, coluna);
        ++coluna;
    }
}

// Connects the result sets to the screen in both directions: dataset events keep the piece counter
// and the grids current, while typing, keys and clicks change the rows. The fields must exist
// before this runs.
void TF_ImpressaoEtiquetas::ligaEventosLote() {
    using ui::connectGuarded;
    // The dataset events of the slaughter lots: their failures reach whoever posted.
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    Q_LoteAbate.beforePost = [this](db::Query&) { Q_LoteAbateBeforePost(); };
    Q_LoteAbate.afterPost = [this](db::Query&) { Q_LoteAbateAfterPost(); };
    // Deleting shares the handler of posting because both change the sum of the rows, which that
    // handler works out anew.
    Q_LoteAbate.afterDelete = [this](db::Query&) { Q_LoteAbateAfterPost(); };
    Q_LoteAbate.afterInsert = [this](db::Query&) { Q_LoteAbateAfterInsert(); };
    Q_LoteAbate.afterScroll = [this](db::Query&) { Q_LoteAbateAfterScroll(); };
    Q_LoteAbate.afterClose = [this](db::Query&) { Q_LoteAbateAfterClose(); };
    Q_LoteAbate.onChange = [this] { mostraLotesAbate(); };
    lotesAbate.resumo().onChange = [this] { mostraResumoLote(); };
    lotesAbate.rastreabilidade().afterOpen = [this](db::Query&) { mostraRastreabilidade(); };

    // textEdited is emitted for the user's edits and not for setText or clear, so showing a row in
    // the fields does not write it back to the result set.
    connectGuarded(dbeNumeroLote, &QLineEdit::textEdited, this, [this] { gravaCamposLote(); });
    connectGuarded(dbeQuantidadePecas, &QLineEdit::textEdited, this, [this] { gravaCamposLote(); });
    for (QLineEdit* campo : {dbeNumeroLote, dbeQuantidadePecas}) {
        // usada is set once the handler has returned. If a refused row cuts the handler short, the
        // key is reported as not used.
        new KeyHook(campo, [this](QKeyEvent* k) {
            bool usada = false;
            ui::guarded(this, [&] { usada = DBCtrlGrid3KeyDown(k); });
            return usada;
        });
    }
    connectGuarded(DBCtrlGrid3, &QTableWidget::cellClicked, this, [this](int linha) {
        db::Query& Q_LoteAbate = lotesAbate.linhas();
        // The grid can hold one row more than the result set while a new row is typed. With 2
        // records the new row is shown at grid index 2, and a click on it is ignored because 2 >=
        // 2.
        if (!Q_LoteAbate.active() || linha >= Q_LoteAbate.recordCount())
            return;
        Q_LoteAbate.post();  // the row being typed is checked before another is shown
        Q_LoteAbate.moveTo(linha);
    });
    // The group is entered when the focus comes into it from another control of the screen.
    connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // An entry needs a previous focus widget in this same window and outside the group. Moving
        // between the two fields, coming back from a message window or returning from another
        // application therefore does not run GroupBox3Enter again.
        if (dentroDe(agora, GroupBox3) && antes && antes->window() == this && !dentroDe(antes, GroupBox3))
            GroupBox3Enter();
    });
}

// Grid and fields show the rows; the fields show the current row, or the row being
// edited as far as it was typed or filled in.
void TF_ImpressaoEtiquetas::mostraLotesAbate() {
    // Runs on each change the result set reports. At rest the whole grid is rebuilt; during an
    // edit or insert just the affected grid row is rewritten, from the text held so far.
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    if (m_mostrandoLote)
        return;
    // Walking the rows below can raise onChange, which calls this method again. The flag makes
    // that inner call return at once, and the rollback resets it on each way out, exceptions
    // included.
    QScopedValueRollback<bool> mostrando(m_mostrandoLote, true);
    if (!Q_LoteAbate.active()) {
        DBCtrlGrid3->setRowCount(0);
        dbeNumeroLote->clear();
        dbeQuantidadePecas->clear();
        return;
    }
    const EditState estado = Q_LoteAbate.state();
    auto item = [](const QString& texto, bool direita) {
        auto* i = new QTableWidgetItem(texto);
        if (direita)
            i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return i;
    };
    // The loop below moves the cursor of the result set itself, so the current position is kept
    // here and restored with moveTo. Without that the operator's current row would be lost
    // whenever the grid is redrawn.
    int atual = Q_LoteAbate.recNo();
    if (estado == EditState::Browse) {
        DBCtrlGrid3->setRowCount(0);
        Q_LoteAbate.disableControls();
        for (Q_LoteAbate.first(); !Q_LoteAbate.eof(); Q_LoteAbate.next()) {
            const int r = DBCtrlGrid3->rowCount();
            DBCtrlGrid3->insertRow(r);
            DBCtrlGrid3->setItem(r, 0, item(Q_LoteAbate.fieldByName(QStringLiteral("SEQUENCIA")).asString(), false));
            DBCtrlGrid3->setItem(r, 1, item(Q_LoteAbate.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString(), true));
        }
        Q_LoteAbate.moveTo(atual);
        Q_LoteAbate.enableControls();
    } else {
        // The row being edited; a new one shows at the end.
        if (estado == EditState::Insert) {
            // The new row is not yet counted by recordCount, so that count is its grid index: with
            // 3 records it is shown at index 3 and the grid grows to 4 rows. The next rebuild at
            // rest drops this extra row if the insert was cancelled.
            atual = Q_LoteAbate.recordCount();
            DBCtrlGrid3->setRowCount(atual + 1);
        }
        if (atual >= 0) {
            DBCtrlGrid3->setItem(atual, 0, item(textoCampo(Q_LoteAbate, "SEQUENCIA"), false));
            DBCtrlGrid3->setItem(atual, 1, item(textoCampo(Q_LoteAbate, "QUANTIDADE_PECA"), true));
        }
    }
    if (atual >= 0)
        DBCtrlGrid3->selectRow(atual);
    mostraTexto(dbeNumeroLote, textoCampo(Q_LoteAbate, "SEQUENCIA"));
    mostraTexto(dbeQuantidadePecas, textoCampo(Q_LoteAbate, "QUANTIDADE_PECA"));
}

// Copies both fields into the current row at each edit, opening the row for editing first if it is
// at rest. Nothing is checked yet; ValidaLoteOP does that when the row is posted.
void TF_ImpressaoEtiquetas::gravaCamposLote() {
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    if (m_mostrandoLote || !Q_LoteAbate.active())
        return;
    if (Q_LoteAbate.state() == EditState::Browse) {
        if (Q_LoteAbate.isEmpty()) {
            // Typing into an empty list starts its first row; the new row empties the
            // fields, so what was typed is put back.
            const QString numero = dbeNumeroLote->text(), pecas = dbeQuantidadePecas->text();
            // Q_LoteAbateAfterInsert moves the focus to the lot number. The focus is remembered so
            // that an operator who began with the pieces can go on typing there.
            QWidget* foco = QApplication::focusWidget();
            Q_LoteAbate.append();
            QScopedValueRollback<bool> mostrando(m_mostrandoLote, true);
            dbeNumeroLote->setText(numero);
            dbeQuantidadePecas->setText(pecas);
            if (foco == dbeQuantidadePecas)
                dbeQuantidadePecas->setFocus();
        } else {
            Q_LoteAbate.edit();
        }
    }
    auto grava = [&Q_LoteAbate](const char* campo, QLineEdit* e) {
        // An empty field is stored as null rather than as empty text, which textoCampo shows as
        // blank again.
        const QString texto = e->text().trimmed();
        Q_LoteAbate.fieldByName(QString::fromLatin1(campo)).setValue(texto.isEmpty() ? QVariant() : QVariant(texto));
    };
    grava("SEQUENCIA", dbeNumeroLote);
    grava("QUANTIDADE_PECA", dbeQuantidadePecas);
    mostraLotesAbate();
}

// ---------------------------------------------------------------------------- suggestion and entry

void TF_ImpressaoEtiquetas::SugereUltimosLotes() {
    emit operacaoIniciada(QStringLiteral("SugereUltimosLotes"));
    // A failure here only means nothing is proposed.
    try {
        // Without product details there is no product sequence to pass on, and nullopt says so
        // instead of a number that could be taken for a real one.
        const station::DetalhesProduto detalhes = produtoEmProducao.detalhes();
        lotesAbate.SugereUltimosLotes(ordemAtual(), detalhes.presente
                                                        ? std::optional<double>(detalhes.sequencialProduto)
                                                        : std::nullopt);
    } catch (const std::exception&) {
    }
}

// Opens a state that b_confirmaLoteClick closes: weighing is suspended and resumed under the same
// Motivo, and PnlPesos is disabled here and enabled there. A change to one side needs its
// counterpart in the other. The suggestion comes first, so rows may already be listed when the
// operator starts typing.
void TF_ImpressaoEtiquetas::GroupBox3Enter() {
    SugereUltimosLotes();
    // No weighing until the lots are confirmed.
    HabilitaControles(PnlPesos, false);
    modo.suspendePesagem(station::ModoEstacao::Motivo::LotesAbate);
    b_confirmaLote->setEnabled(true);
    BitBtn3->setEnabled(false);
}

// ---------------------------------------------------------------------------- posting a row

void TF_ImpressaoEtiquetas::ValidaLoteOP() {
    // Checks the current row and completes it with the lot's data. A refusal shows the row,
    // explains it, puts the focus on the field at fault and leaves through silentStop. The code
    // after each refusal relies on not being reached, as where doLote is dereferenced.
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    // The values written at the end need an open row, so a row at rest is put into editing first.
    if (Q_LoteAbate.state() == EditState::Browse)
        Q_LoteAbate.edit();
    const QString numeroTexto = Q_LoteAbate.fieldByName(QStringLiteral("SEQUENCIA")).asString().trimmed();
    const QString pecasTexto = Q_LoteAbate.fieldByName(QStringLiteral("QUANTIDADE_PECA")).asString().trimmed();
    auto recusaLote = [&] {
        mostraLotesAbate();  // the fields show the row refused
        ExibeMensagemPadrao(QStringLiteral("Lote de Abate ") + numeroTexto +
                                QStringLiteral(" não informado na Matéria-Prima da OP!"),
                            15, false);
        dbeNumeroLote->setFocus();
        dbeNumeroLote->selectAll();
        silentStop();
    };
    auto recusaPecas = [&] {
        mostraLotesAbate();
        ExibeMensagemPadrao(QStringLiteral("É necessário Informar a Quantidade de Peças!"), 15, false);
        dbeQuantidadePecas->setFocus();
        dbeQuantidadePecas->selectAll();
        silentStop();
    };
    // Text that is no whole number is refused as the value it stands for would be.
    qint64 sequencia = 0, pecas = 0;
    // Refuses text such as "abc" as well as "0" or "-3". An empty number passes here because it is
    // judged together with the pieces below.
    if (!inteiro(numeroTexto, &sequencia) || (!numeroTexto.isEmpty() && sequencia <= 0))
        recusaLote();
    if (!inteiro(pecasTexto, &pecas))
        recusaPecas();
    // This also lets through the blank row that b_confirmaLoteClick posts. With zero pieces the
    // lot is not looked up, and the lot columns stay as they are.
    if (pecas == 0)
        return;  // a row without pieces is never labelled: nothing to check
    // With no lot number, 5 pieces lead to the message about the lot, and -5 to the message about
    // the pieces.
    if (numeroTexto.isEmpty()) {
        // Pieces without a lot would fail the box only after weighing.
        if (pecas > 0)
            recusaLote();
        recusaPecas();
    }
    // The lot is looked up before the sign of the pieces is tested, so a row with an unknown lot
    // and negative pieces is refused for its lot.
    const auto doLote = lotesAbate.daOrdem(ordemAtual(), sequencia);
    if (!doLote)
        recusaLote();
    if (pecas < 0)
        recusaPecas();
    // The operator types just the sequence; the lot's id and number come from the order. The typed
    // texts are replaced by the numbers they were read as.
    Q_LoteAbate.fieldByName(QStringLiteral("ID_LOTE_ABATE")).setValue(doLote->idLoteAbate);
    Q_LoteAbate.fieldByName(QStringLiteral("NUMERO_LOTE")).setValue(doLote->numeroLote);
    Q_LoteAbate.fieldByName(QStringLiteral("SEQUENCIA")).setValue(double(sequencia));
    Q_LoteAbate.fieldByName(QStringLiteral("QUANTIDADE_PECA")).setValue(double(pecas));
}

// Validation comes first, so a refused row leaves the piece counter and the tare untouched.
void TF_ImpressaoEtiquetas::Q_LoteAbateBeforePost() {
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    ValidaLoteOP();
    const int pecas = int(lotesAbate.pecasDaLinha());
    // Changing a row takes its former pieces out before adding the new ones: with 10 in the box
    // and a row going from 4 to 6, the counter becomes 10 - 4 + 6 = 12. A new row of 3 then gives
    // 15. qMax keeps the remainder from going below zero when the counter holds less than the row
    // did. Q_LoteAbateAfterPost afterwards sets the counter to the sum of the rows.
    if (Q_LoteAbate.state() == EditState::Edit && pecas != lotesAbate.qtdePecaLoteOld)
        AdrockSpinEdit1->setValue(qMax(0, AdrockSpinEdit1->value() - lotesAbate.qtdePecaLoteOld) + pecas);
    else
        AdrockSpinEdit1->setValue(AdrockSpinEdit1->value() + pecas);
    lotesAbate.qtdePecaLoteOld = pecas;
    Atualiza_Tara();
}

// Sets the counter from the rows themselves and then returns to the row that was current, whatever
// position the summing leaves. A negative position means there is no row to return to.
void TF_ImpressaoEtiquetas::Q_LoteAbateAfterPost() {
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    const int linha = Q_LoteAbate.recNo();
    SomaPecasLotes();
    if (linha >= 0)
        Q_LoteAbate.moveTo(linha);
}

// Remembers the pieces of the row just reached as the amount Q_LoteAbateBeforePost takes out when
// that row is changed. Without it, an edit would subtract the pieces of the row visited before.
void TF_ImpressaoEtiquetas::Q_LoteAbateAfterScroll() { lotesAbate.qtdePecaLoteOld = int(lotesAbate.pecasDaLinha()); }

// A new row starts with blank fields and the cursor in the lot number. The flag is held while
// clearing so that mostraLotesAbate and gravaCamposLote do nothing in the meantime.
void TF_ImpressaoEtiquetas::Q_LoteAbateAfterInsert() {
    {
        QScopedValueRollback<bool> mostrando(m_mostrandoLote, true);
        dbeNumeroLote->clear();
        dbeQuantidadePecas->clear();
    }
    dbeNumeroLote->setFocus();
    dbeNumeroLote->selectAll();
}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterClose() { AdrockSpinEdit1->setValue(0); }

// Replaces the counter instead of adding to it, so repeated calls give the same result.
void TF_ImpressaoEtiquetas::SomaPecasLotes() { AdrockSpinEdit1->setValue(int(lotesAbate.somaPecas())); }

// ---------------------------------------------------------------------------- confirming and keys

void TF_ImpressaoEtiquetas::b_confirmaLoteClick() {
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    emit operacaoIniciada(QStringLiteral("b_confirmaLoteClick"));
    // A first row still being typed may not count as a record yet, so an empty list is accepted
    // when either field holds text. Blank fields on an empty list are refused, and weighing stays
    // suspended.
    const bool digitando = Q_LoteAbate.active() && Q_LoteAbate.state() != EditState::Browse &&
                           (!dbeNumeroLote->text().trimmed().isEmpty() || !dbeQuantidadePecas->text().trimmed().isEmpty());
    if (!Q_LoteAbate.active() || (Q_LoteAbate.isEmpty() && !digitando)) {
        ExibeMensagemPadrao(QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"), 15, false);
        silentStop();
    }
    // The row being typed is posted through its checks; the empty row after it carries
    // no lot and no pieces, and entering the group again removes it.
    Q_LoteAbate.append();
    // If the typed row is refused, the append before this line does not return normally. Nothing
    // below runs then, so the weighing controls stay disabled until the lots are valid.
    Q_LoteAbate.post();
    SomaPecasLotes();
    HabilitaControles(PnlPesos, true);
    modo.retomaPesagem(station::ModoEstacao::Motivo::LotesAbate);
    b_confirmaLote->setEnabled(false);
    // With a standard weight no scale reading follows to make the box confirmable: the
    // weight in the field stands for it again, as when the field is left.
    if (CheckBox5->isChecked())
        ndtPesoPadraoExit();
    // The focus leaves the group, so that coming back into it is an entry again.
    if (BitBtn3->isEnabled())
        BitBtn3->setFocus();
    else
        setFocus();
}

// The result tells the key hook whether the key was dealt with here; false leaves it to the field.
// Enter walks from lot number to pieces and from there to the next row.
bool TF_ImpressaoEtiquetas::DBCtrlGrid3KeyDown(QKeyEvent* key) {
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    const bool noNumero = focado(dbeNumeroLote);
    switch (key->key()) {
    case Qt::Key_F2:
        btnProdutoClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (noNumero) {
            dbeQuantidadePecas->setFocus();
            return true;
        }
        // The focus moves before the append because a refusal sets it again on the field at fault.
        // With either field blank no row is added, and the operator is just taken back to the lot
        // number.
        dbeNumeroLote->setFocus();
        if (!dbeNumeroLote->text().trimmed().isEmpty() && !dbeQuantidadePecas->text().trimmed().isEmpty() &&
            Q_LoteAbate.active())
            Q_LoteAbate.append();  // posts the row first
        return true;
    case Qt::Key_Delete:
        // Delete alone keeps its usual meaning of removing text in the field; with Ctrl it removes
        // the row.
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        // A row still being inserted can be removed even when the list has no records. The key
        // counts as used even if there was nothing to remove, so Ctrl+Delete does not erase text
        // in the field instead.
        if (Q_LoteAbate.active() && (!Q_LoteAbate.isEmpty() || Q_LoteAbate.state() == EditState::Insert))
            Q_LoteAbate.deleteRecord();
        return true;
    default:
        return false;
    }
}

// Moves through the rows from outside the fields' own key handling: Up goes back, and any other
// key value goes forward.
void TF_ImpressaoEtiquetas::LoteAbateTecla(int key) {
    db::Query& Q_LoteAbate = lotesAbate.linhas();
    emit operacaoIniciada(QStringLiteral("LoteAbateTecla"));
    if (!Q_LoteAbate.active())
        return;
    if (Q_LoteAbate.state() != EditState::Browse) {
        // An open row without pieces is dropped, along with a lot number already typed. With
        // pieces it is posted, and if it is refused the move does not take place.
        if (dbeQuantidadePecas->text().trimmed().isEmpty())
            Q_LoteAbate.cancel();
        else
            Q_LoteAbate.post();
    }
    if (key == Qt::Key_Up) {
        if (Q_LoteAbate.recNo() > 0)
            Q_LoteAbate.prior();
        return;
    }
    // With 3 rows, position 1 moves on to 2, while position 2 is the last and starts a new row. An
    // empty list also ends up in the append.
    if (Q_LoteAbate.recNo() + 1 < Q_LoteAbate.recordCount()) {
        Q_LoteAbate.next();
    } else {
        Q_LoteAbate.append();
        dbeNumeroLote->setFocus();
    }
}
