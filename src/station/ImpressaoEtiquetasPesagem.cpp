// Weighing-mode switches: standard weight, automatic weighing, multiple labels,
// the product read by barcode and the pre-label button.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ApoioTela.h"

#include "access/LoginContext.h"
#include "db/Services.h"
#include "devices/Balanca.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

using station::campoTexto;

// Puts the weighing check boxes into one of three states: fixed standard weight (type A), variable
// (type V) or none. The first two need the operator's permission, an open product and the
// product's own permission; whatever fails one of these ends in the third. The argument matters
// just for origin "I" in the variable state.
void TF_ImpressaoEtiquetas::ConfiguraPesoPadrao(bool chamadoPelaEntradaProduto) {
    const QString origemLinha = m_login ? m_login->origem() : QString();
    const bool prix = parametroPeriferico.protocoloBalancaPrix == 1;

    // 1. may the operator use standard weights at all?
    bool operadorPode = false;
    {
        db::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM KALDO_RH.FUNCIONARIO"),
                             QStringLiteral("WHERE UPPER(USERNAME) = UPPER(:USERNAME)"),
                             QStringLiteral("  AND UTILIZA_PESO_PADRAO = 1 ")});
        // The name is compared without regard to case, and the flag is part of the filter, so
        // finding a row is itself the permission.
        q.paramByName(QStringLiteral("USERNAME")).setAsString(db::UsuarioBanco());
        q.open();
        // Without an open product the answer is no, even for a permitted operator.
        operadorPode = !q.isEmpty() && produtoEmProducao.aberto();
    }
    const bool permite = produtoEmProducao.texto(QStringLiteral("PERMITE_PESO_PADRAO")) == QLatin1String("1");
    const QString tipo = produtoEmProducao.texto(QStringLiteral("TIPO_PESO_PADRAO"));

    // 2. a leftover lot with an automatic standard weight is weighed on the scale
    const bool sobraAutomatica = permite && tipo == QLatin1String("A") && loteDaCaixa.lote().sobra == 1;

    // Automatic weighing as the parameters set it for the line's origin.
    auto automaticaPorParametro = [&](bool industrializadoComoMiudos) {
        // A closed or empty parameter query counts as switched off, as does a value other than 1.
        auto parametro = [this](const char* c) {
            return Q_Parametros.active() && !Q_Parametros.isEmpty() &&
                   Q_Parametros.fieldByName(QString::fromLatin1(c)).asFloat() == 1;
        };
        if (origemLinha == QLatin1String("D") || origemLinha == QLatin1String("E"))
            return parametro("impressao_automatica_producao");
        if (origemLinha == QLatin1String("M") || (industrializadoComoMiudos && origemLinha == QLatin1String("I")))
            return parametro("impressao_automatica_miudos");
        if (origemLinha == QLatin1String("T"))
            return parametro("impressao_automatica_tendal");
        return false;
    };

    // sobraAutomatica can hold for type A alone, so a leftover lot of that type skips this branch,
    // fails the V test too and lands in the last one.
    if (operadorPode && !sobraAutomatica && permite && tipo == QLatin1String("A")) {
        // 3. fixed standard weight
        CheckBox5->setChecked(true);
        CheckBox5->setVisible(true);
        // When a portioned label is read, the standard weight is locked on and CheckBox2 keeps its
        // tick, being enabled unless the Prix protocol is set. Otherwise the operator may change
        // the standard weight, and automatic weighing is switched off and locked.
        if (produtoEmProducao.leituraEtiquetaPorcionado) {
            CheckBox5->setEnabled(false);
            if (!prix)
                CheckBox2->setEnabled(true);
        } else {
            CheckBox5->setEnabled(true);
            CheckBox2->setEnabled(false);
            CheckBox2->setChecked(false);
        }
        CheckBox1->setEnabled(true);
        cbPesoPadraoVariavel->setChecked(false);
        cbPesoPadraoVariavel->setVisible(false);
    } else if (operadorPode && !sobraAutomatica && permite && tipo == QLatin1String("V")) {
        // 4. variable standard weight
        CheckBox5->setEnabled(false);
        CheckBox5->setChecked(false);
        CheckBox5->setVisible(false);
        CheckBox2->setEnabled(!prix);
        // Under the Prix protocol automatic weighing is off and locked. Otherwise the parameter is
        // applied on each call, replacing the current tick.
        if (prix)
            CheckBox2->setChecked(false);
        else
            CheckBox2->setChecked(automaticaPorParametro(chamadoPelaEntradaProduto));
        CheckBox1->setEnabled(false);
        cbPesoPadraoVariavel->setChecked(true);
        cbPesoPadraoVariavel->setVisible(true);
        cbPesoPadraoVariavel->setEnabled(false);
    } else {
        // 5. no standard weight
        CheckBox5->setEnabled(false);
        CheckBox5->setChecked(false);
        CheckBox5->setVisible(true);
        CheckBox2->setEnabled(!prix);
        if (prix) {
            CheckBox2->setChecked(false);
        } else {
            // Unlike the variable state, the parameter is applied here just when the product or
            // order item has changed and Edit2 is enabled. A repeated call for the same pick
            // therefore keeps the tick the operator chose.
            const bool mudou = produtoEmProducao.codigo_produto_new != produtoEmProducao.codigo_produto_old ||
                               ordemSelecionada.id_item_tabela_pcp_new != ordemSelecionada.id_item_tabela_pcp_old;
            if (mudou && Edit2->isEnabled())
                CheckBox2->setChecked(automaticaPorParametro(true));
        }
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
        cbPesoPadraoVariavel->setChecked(false);
        cbPesoPadraoVariavel->setVisible(false);
    }
    // Needed after the branches because they can untick CheckBox1, and ctx.replicar has to follow
    // it.
    CheckBox1Click();  // ticking by program does not raise the click
}

bool TF_ImpressaoEtiquetas::IdentificaProdutoPorBarra() {
    // A null LOCALIZA_OP_SAID_PROD_CODBARRA converts to 0 and so meets the first condition.
    const bool porBarra = linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toDouble() == 0 &&
                          linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B");
    if (porBarra) {
        // Typing is blocked for reader type "S" or during pre-weighing; with other readers Edit2
        // keeps its current state.
        if (parametroPeriferico.TipoLeitor == QLatin1String("S") || produtoEmProducao.vUtilizaPrePesagem)
            Edit2->setReadOnly(true);
    } else if (!produtoEmProducao.vUtilizaPrePesagem) {
        // Unlocked again for lines that do not identify by barcode, except during pre-weighing,
        // which keeps the field as it was.
        Edit2->setReadOnly(false);
    }
    return porBarra;
}

void TF_ImpressaoEtiquetas::AtualizaBotaoPreEtiqueta() {
    // isHidden tests the button's own hidden flag, so the state is still refreshed when just a
    // parent widget is out of view.
    if (!btnLerPreEtiqueta->isHidden())
        btnLerPreEtiqueta->setEnabled(modo.pesagemAtiva());
    // A count the product entry fixed (internal labels, portioned label) stays fixed.
    AdrockSpinEdit1->setReadOnly(produtoEmProducao.vUtilizaPrePesagem || produtoEmProducao.pecasSomenteLeitura);
}

void TF_ImpressaoEtiquetas::CheckBox1Click() { ctx.replicar = CheckBox1->isChecked() ? 1 : 0; }


