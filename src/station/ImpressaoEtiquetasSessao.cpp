// The station's side of a lost database session. The connection resets itself and
// writes back what the session held (its preparation, the key lists, prepared
// statements) before the next statement runs; what was under way when the session
// went (a product entry) is the station's to run again, for the product, order and
// lot it held, so that the operator sees only the one connection-lost text of that
// action and the next box needs nothing entered again.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/Lamp.h"
#include "ui/common/Guard.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

void TF_ImpressaoEtiquetas::ligaSessao() {
    m_bancoSessao = db::Database::find(QStringLiteral("Data_Base"));
    if (!m_bancoSessao)
        return;
    m_ouvinteSessao = m_bancoSessao->addSessionListener([this](db::Database&) {
        // This runs inside the statement that found the loss, perhaps on a label
        // worker's thread: the station catches up on its own thread once it is done.
        QPointer<TF_ImpressaoEtiquetas> tela(this);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [tela] {
                if (tela)
                    ui::guarded(tela.data(), [&] { tela->RestauraSessao(); });
            },
            Qt::QueuedConnection);
    });
}

void TF_ImpressaoEtiquetas::desligaSessao() {
    // The database may have gone before the screen (the library's finish).
    if (m_bancoSessao && db::Database::find(QStringLiteral("Data_Base")) == m_bancoSessao)
        m_bancoSessao->removeSessionListener(m_ouvinteSessao);
    m_bancoSessao = nullptr;
}

void TF_ImpressaoEtiquetas::guardaSessao() {
    const double ordem = ordemAtual();
    const QString produto = produtoEmProducao.campo().trimmed();
    if (ordem == 0 || produto.isEmpty())
        return;
    m_mantida = {produto, ordem, itemAtual().trimmed(), loteDaCaixa.lote().numero, loteDaCaixa.lote()};
    m_entradaPerdida = false;
}

void TF_ImpressaoEtiquetas::entradaPerdida() {
    if (!m_mantida.produto.isEmpty())
        m_entradaPerdida = true;
}

void TF_ImpressaoEtiquetas::RestauraSessao() {
    if (m_restaurando || m_entradaProduto > 0)
        return;
    if (!m_entradaPerdida) {
        // Nothing was lost: what the station holds now is what a later loss restores.
        guardaSessao();
        return;
    }
    m_restaurando = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_restaurando};
    const SessaoMantida mantida = m_mantida;
    // A box on the scale stays there: the weighing shown, its confirmation, its pieces
    // and date are the operator's, not the entry's.
    struct Pesagem {
        QString bruto, liquido, tara;
        bool confirma, led, ativa;
        int pecas;
        QDate data;
    } const pesagem{lblPesoBruto->text(), lblPesoLiq->text(), lblTara->text(), BitBtn3->isEnabled(),
                    LedConfirma->isOn(), modo.pesagemAtiva(), AdrockSpinEdit1->value(), AdrockDateTimeEdit1->date()};

    // The entry runs again as a new one: the lost entry may have left the candidate
    // list and the product's state half made. While the database is still away it
    // fails again, and stays to be done.
    produtoEmProducao.codigo_produto_old.clear();
    ordemSelecionada.id_item_tabela_pcp_old.clear();
    Edit2->setText(mantida.produto);
    entradaProduto();

    // The order the operator had picked, when the list still holds it.
    if (!ordemSelecionada.vazia() && ordemAtual() != mantida.ordem) {
        int achada = -1;
        for (int i = 0; i < ordemSelecionada.linhas() && achada < 0; ++i) {
            ordemSelecionada.seleciona(i);
            if (ordemAtual() == mantida.ordem && itemAtual().trimmed() == mantida.item)
                achada = i;
        }
        ordemSelecionada.seleciona(achada < 0 ? 0 : achada);
        QSignalBlocker bloqueio(cmbPrioridadeOP);
        cmbPrioridadeOP->setCurrentIndex(ordemSelecionada.atual());
        ordemSelecionada.id_item_tabela_pcp_new = itemAtual();
    }
    const double ordem = ordemAtual();
    produtoEmProducao.AbreDetalhesProduto(ordem, itemAtual(), produtoEmProducao.codigo_produto_new, ctx.Origem);
    if (ordem == mantida.ordem) {
        Label22->setText(mantida.lote);
        loteDaCaixa.restaura(mantida.loteCaixa);
    }
    {
        QSignalBlocker pecas(AdrockSpinEdit1);
        QSignalBlocker data(AdrockDateTimeEdit1);
        AdrockSpinEdit1->setValue(pesagem.pecas);
        AdrockDateTimeEdit1->setDate(pesagem.data);
    }
    lblPesoBruto->setText(pesagem.bruto);
    lblPesoLiq->setText(pesagem.liquido);
    lblTara->setText(pesagem.tara);
    BitBtn3->setEnabled(pesagem.confirma);
    LedConfirma->setOn(pesagem.led);
    modo.sincronizaComBalanca(pesagem.ativa);
    m_entradaPerdida = false;
    guardaSessao();
}
