#pragma once

#include "devices/CodigosLidos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Sort order of the product-progress grid; positions are the items of cmbClassificar.
enum class TOrdemProdutosProcesso { DESCRICAO, CODIGO_PRODUTO, MAIS_PRODUZIDO };

namespace station {
// Description of the last line for which the order list was reset. One for the whole
// library: a new station screen on the same line keeps the list; LibExit empties it.
QString& ultimaLinhaSelecionada();
}

// The screen side of the station context: what the workflows of the station read
// and change while the screen is open. The login side (line, process, rights, the
// device record of the login) stays on the login form and is read from there.
struct StationContext {
    // --- identity of the station and of the production
    QString nomeTerminal;          // terminal name, upper case, set at show
    QString Origem;                // "P" deboning, else the line's process type
    QString Operacao = QStringLiteral("PR");
    double tipo_movimento = 0;     // movement type of production (PRODUCAO)
    QString v_especieMovimento;
    QString v_especieReprocessamento;
    QString v_especieReclassificacao;
    QVariant utiliza_rendimento = 0;
    bool v_permite_data_abate_impres_etq = false;
    bool vHabilitado_UE = false;
    QString vEmpresaEtiqueta;      // plant code of the line
    QVariant data_producao;        // production day (date), see AplicaDataProducao
    QDate p_data;                  // print date last applied

    // --- mode flags
    bool Nova_Pesagem = false;
    bool reimpressao = false;
    bool reprocessa = false;
    bool reclassifica = false;
    bool ultima_etiqueta = false;
    bool layout_padrao = true;
    int replicar = 0;
    bool ler_peso = false;
    bool verifica_tara = false;
    bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    double idioma = 0;
    bool parametrizado = false;
    bool AbortaProcesso = true;

    // --- working values of the cycle (reset at show)
    double vPreEtiquetasID = 0;
    int contador_botao = 0;
    QString numero_caixa;

    // --- reprocessing
    bool v_imprime_data_abate_reprocesso = false;

    int teclaPressionada = 0;      // last key seen by the screen

    // --- weighing cycle: the weighing handed to the label request
    double Peso_Gravar = 0;              // net weight to record
    double vPesoPadraoReal = 0;          // scale net weight a variable standard weight replaced
    double p_quantidade = 0;             // pieces of the box
    bool validou = false;                // the last confirmation passed its checks
    bool vContinuar = false;             // set at the end of every confirmation
    double peso_bruto_repl = 0, peso_liq_repl = 0, tara_repl = 0;  // multiple labels
    // Box numbers the station supplied to the requests of a multiple-label run, kept
    // as values so that a statement can only ever bind them.
    QStringList clausula_in;
    // --- label request: what ImprimeEtiqueta reads of the workflows that keep it current
    double vPreEtiquetasQtdePecas = 0;   // pieces stated by the loaded pre-label
    QString vPreEtiquetasEtiqueta;       // text read from the loaded pre-label
    int habilita_botao = 0;
};
