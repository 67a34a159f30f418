/*
 * Holds the product being produced: its open details, weight limits, containers, internal labels
 * and the order for its label. AbreDetalhesProduto binds and opens the details query, and valor,
 * numero and texto read its current row, so the limits, the destination and the origin check
 * depend on it having run. The entry checks return a ResultadoEntrada with the refusal text
 * instead of showing anything. Container methods share the cursor of Q_RecipienteIndustrial, which
 * configuraRecipiente fills and localizaRecipiente moves. Internal labels are copied both ways
 * between the etiquetaInterna list and the qEtq rows.
 */
#include "station/ProdutoEmProducao.h"

#include "station/Campos.h"
#include "station/OrdemProducaoSql.h"
#include "station/ProdutoSql.h"

using db::ParamType;

namespace station {

ProdutoEmProducao::ProdutoEmProducao() {
    Q_DetalhesProduto.setSql(sql::detalhesProduto());
    Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setType(ParamType::Real);
    Q_DetalhesProduto.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setType(ParamType::Real);
    Q_DetalhesProduto.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text);
    Q_DetalhesProduto.paramByName(QStringLiteral("ORIGEM")).setType(ParamType::Text);

    Q_RecipienteIndustrial.setSql(sql::recipienteIndustrial());
    Q_BuscaOP.setSql(sql::buscaOP());
    Q_BuscaOP.paramByName(QStringLiteral("ID_TABELA_PCP")).setType(ParamType::Real);
    Q_BuscaOP.paramByName(QStringLiteral("ID_PROCESSO")).setType(ParamType::Real);
    Q_BuscaOP.paramByName(QStringLiteral("TIPO_ETIQUETA")).setType(ParamType::Text);
    Q_BuscaOP.paramByName(QStringLiteral("CODIGO_PRODUTO")).setType(ParamType::Text);
    qEtq.setSql(sql::etiquetasLidas());
    qEtq.setCachedUpdates(true);
}

// ---------------------------------------------------------------------------- details

void ProdutoEmProducao::AbreDetalhesProduto(double ordemProducao, const QString& idItem, const QString& codigoProduto,
                                            const QString& origem) {
    // Closing first makes the open below read again with the new parameters, even if the same
    // product was already open.
    Q_DetalhesProduto.close();
    Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(ordemProducao);
    bool ok = false;
    // The item comes as text: " 123 " binds 123, while an empty or non-numeric text binds null.
    // Binding 0 instead would ask for an item numbered 0.
    const double item = idItem.trimmed().toDouble(&ok);
    db::Param& pItem = Q_DetalhesProduto.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"));
    if (ok)
        pItem.setAsFloat(item);
    else
        pItem.clear();
    Q_DetalhesProduto.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
    Q_DetalhesProduto.paramByName(QStringLiteral("ORIGEM")).setAsString(origem);
    Q_DetalhesProduto.open();
}

// Reopens with the parameters bound last. Details that are already open are left as they are, so
// this does not refresh their values.
void ProdutoEmProducao::reabreDetalhes() {
    if (!Q_DetalhesProduto.active())
        Q_DetalhesProduto.open();
}

QVariant ProdutoEmProducao::valor(const QString& nome) const { return coluna(Q_DetalhesProduto, nome); }
double ProdutoEmProducao::numero(const QString& nome) const { return numeroCampo(Q_DetalhesProduto, nome); }
QString ProdutoEmProducao::texto(const QString& nome) const { return campoTexto(Q_DetalhesProduto, nome); }

// ---------------------------------------------------------------------------- the entry's checks

ProdutoEmProducao::ResultadoEntrada ProdutoEmProducao::confereCadastro(const QString& codigoProduto) {
    // Runs two checks in turn, and the first refusal ends it. Unlike the checks that start from
    // aceita(), this result is returned without the details filled in.
    ResultadoEntrada r;
    {
        db::Query q;
        q.setSql(sql::eanPrePesagem());
        q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
        q.open();
        // Here a missing row is the refusal, and the caller is also told to clear the selector.
        // vUtilizaPrePesagem keeps its earlier value in that case.
        if (q.isEmpty()) {
            r.aceita = false;
            r.recusa = QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!");
            r.limpaSeletor = true;
            return r;
        }
        // Stored before the blocking check, so the flag already belongs to this product even when
        // the product is then refused as blocked.
        vUtilizaPrePesagem = q.fieldByName(QStringLiteral("utiliza_pre_pesagem")).asFloat() == 1;
    }
    db::Query q;
    q.setSql(sql::produtoBloqueado());
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    q.open();
    // The sense is the reverse of the query before: a row means the product is blocked, and no row
    // lets it through.
    if (!q.isEmpty()) {
        r.aceita = false;
        r.recusa = QStringLiteral("O Produto informado está bloqueado. Verifique!");
    }
    return r;
}

ProdutoEmProducao::ResultadoEntrada ProdutoEmProducao::confereLoteDoItem(const QString& numeroLote,
                                                                         double codigoEmpresa, QString* descricao) {
    db::Query q;
    q.setSql(sql::descricaoParametroLote());
    q.paramByName(QStringLiteral("numero_lote")).setAsString(numeroLote);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();
    // A lot without a row and a lot whose description is blank both end as an empty text, and both
    // are refused below.
    const QString d = q.isEmpty() ? QString() : q.field(0).asString().trimmed();
    // Written before the verdict, so on a refusal the caller's text is emptied and does not keep
    // the description of an earlier lot.
    if (descricao)
        *descricao = d;
    ResultadoEntrada r = aceita();
    if (d.isEmpty()) {
        r.aceita = false;
        r.recusa = QStringLiteral("Parametro Lote Inválido!\nVerifique se a Descrição esta informada no Lote: ") +
                   numeroLote;
        r.fonte = 18;
        r.mensagemPadrao = true;
    }
    return r;
}

// Accepts only details whose ORIGEM is exactly "T". The details of the product must be open before
// this is asked.
ProdutoEmProducao::ResultadoEntrada ProdutoEmProducao::confereOrigemTendal() const {
    ResultadoEntrada r = aceita();
    if (texto(QStringLiteral("ORIGEM")) != QLatin1String("T")) {
        r.aceita = false;
        r.recusa = QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!");
        r.fonte = 11;
    }
    return r;
}

// Starting point for the lot and origin checks. Because they turn this same result into a refusal,
// a refused entry carries the details too.
ProdutoEmProducao::ResultadoEntrada ProdutoEmProducao::aceita() const {
    ResultadoEntrada r;
    r.detalhes = detalhes();
    return r;
}

// Sets the accepted weight range from the product's gross weight, so it must be called again
// whenever other details are opened.
void ProdutoEmProducao::defineLimites(bool tendal) {
    const double pesoBruto = numero(QStringLiteral("peso_bruto"));
    // On this branch the limits registered for the product are ignored: a gross weight of 10 gives
    // 9 to 19.
    if (tendal) {
        peso_maximo = pesoBruto * 1.9;
        peso_minimo = pesoBruto * 0.9;
        return;
    }
    const double limiteMaximo = numero(QStringLiteral("limite_maximo_peso"));
    const double limiteMinimo = numero(QStringLiteral("limite_minimo_peso"));
    // Each limit falls back on its own. With a gross weight of 10, a registered maximum of 12 and
    // no minimum, the range is 7 to 12; with neither registered it is 7 to 17.
    peso_maximo = limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7;
    peso_minimo = limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7;
}

void ProdutoEmProducao::leDestinoAbate(bool controlePcDesativado) {
    const double ordemVenda = numero(QStringLiteral("id_ordem_venda"));
    try {
        db::Query q;
        // Without a sales order the domestic market's destination applies, and that statement
        // takes no parameter.
        if (ordemVenda == 0) {
            q.setSql(sql::destinoMercadoInterno());
        } else {
            q.setSql(sql::destinoOrdemVenda());
            q.paramByName(QStringLiteral("id_ordem_venda")).setAsFloat(ordemVenda);
        }
        q.open();
        // With no row both flags keep the values they had; only a failed read resets them.
        if (q.isEmpty())
            return;
        // controlePcDesativado overrides the destination for piece control only; the production
        // date flag below follows the destination alone.
        utilizaControlePC =
            q.fieldByName(QStringLiteral("UTILIZA_CONTROLE_PECA")).asFloat() == 1 && !controlePcDesativado;
        DataProducaoDataAbate = q.fieldByName(QStringLiteral("DATA_PRODUCAO_DATA_ABATE")).asFloat() == 1;
    } catch (const std::exception&) {
        // Without the destination the box goes without piece control.
        utilizaControlePC = false;
        DataProducaoDataAbate = false;
    }
}

bool ProdutoEmProducao::lePermissaoDataImpressa(const QString& usuario) {
    db::Query q;
    q.setSql(sql::permiteAlterarDataImpressa());
    q.paramByName(QStringLiteral("USERNAME")).setAsString(usuario);
    q.open();
    // A user without a row has no permission, and the column must be exactly 1 to grant it. The
    // answer is kept in the member as well as returned.
    permite_alterar_data_impressa =
        !q.isEmpty() && q.fieldByName(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA")).asFloat() == 1;
    return permite_alterar_data_impressa;
}

// ---------------------------------------------------------------------------- containers

bool ProdutoEmProducao::configuraRecipiente(const QString& codigoProduto, QList<Recipiente>* lista) {
    db::Query q;
    q.setSql(sql::recipienteProduto());
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    q.open();
    const bool utiliza = !q.isEmpty() && q.fieldByName(QStringLiteral("utiliza_recipiente_industrial")).asFloat() == 1;
    // The rod tare is zeroed so that the one of an earlier product is not carried into a product
    // without containers.
    if (!utiliza) {
        vtaraVara = 0;
        return false;
    }
    // Reopened each time so the choices reflect the containers registered now.
    Q_RecipienteIndustrial.close();
    Q_RecipienteIndustrial.open();
    Q_RecipienteIndustrial.disableControls();
    // Entries are added to the caller's list without clearing it, so pass an empty one. A null
    // list is allowed and skips only the filling. Each entry pairs "codigo - descricao" with the
    // container's id.
    for (Q_RecipienteIndustrial.first(); !Q_RecipienteIndustrial.eof(); Q_RecipienteIndustrial.next())
        if (lista)
            lista->push_back({Q_RecipienteIndustrial.fieldByName(QStringLiteral("codigo")).asString() +
                                  QStringLiteral(" - ") +
                                  Q_RecipienteIndustrial.fieldByName(QStringLiteral("descricao")).asString(),
                              Q_RecipienteIndustrial.fieldByName(QStringLiteral("id_recipiente_industrial")).asFloat()});
    // The loop ends past the last row. Going back to the first gives pesoRecipiente and
    // idRecipiente a row to read until localizaRecipiente picks another.
    Q_RecipienteIndustrial.first();
    Q_RecipienteIndustrial.enableControls();
    vtaraVara = q.fieldByName(QStringLiteral("tara_vara")).asFloat();
    return true;
}

// An invalid or null id leaves the cursor on its present row.
void ProdutoEmProducao::localizaRecipiente(const QVariant& idRecipiente) {
    if (idRecipiente.isValid() && !idRecipiente.isNull())
        Q_RecipienteIndustrial.locate(QStringLiteral("id_recipiente_industrial"), idRecipiente);
}

// Weight of the container under the cursor, so localizaRecipiente has to come before it when the
// choice changes.
double ProdutoEmProducao::pesoRecipiente() const {
    return comRecipiente() ? Q_RecipienteIndustrial.fieldByName(QStringLiteral("peso")).asFloat() : 0;
}

double ProdutoEmProducao::idRecipiente() const {
    return numeroCampo(Q_RecipienteIndustrial, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"));
}

std::optional<ProdutoEmProducao::UltimoRecipiente> ProdutoEmProducao::ultimoRecipiente(double idLinhaProducao,
                                                                                       const QString& codigoProduto) {
    db::Query q;
    q.setSql(sql::ultimoRecipiente());
    q.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
    q.paramByName(QStringLiteral("codigo_produto")).setAsString(codigoProduto);
    q.open();
    // A last box recorded without a container counts as no last container.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("id_recipiente_industrial")).isNull())
        return std::nullopt;
    // The id stays a QVariant, the form localizaRecipiente takes; the rod quantity stays text.
    return UltimoRecipiente{q.fieldByName(QStringLiteral("qtde_vara")).asString(),
                            q.fieldByName(QStringLiteral("id_recipiente_industrial")).value()};
}

// ---------------------------------------------------------------------------- internal labels

void ProdutoEmProducao::abreEtiquetasLidas() {
    qEtq.close();
    qEtq.open();
}

// Appends without looking for rows already there, so a second call repeats the labels unless
// abreEtiquetasLidas reloads the query in between.
void ProdutoEmProducao::copiaParaLidas() {
    for (const TEtiquetaInterna& e : etiquetaInterna) {
        qEtq.append();
        qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(e.CODIGO_BARRA);
        qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(e.CODIGO_PRODUTO);
        qEtq.fieldByName(QStringLiteral("ID")).setAsFloat(e.ID);
        qEtq.post();
    }
}

// The reverse of copiaParaLidas: the list is rebuilt from the rows, and labels that exist only in
// the list are lost.
void ProdutoEmProducao::leDasLidas() {
    etiquetaInterna.clear();
    // Controls are held off during the walk so that attached views do not follow every row; they
    // come back once the cursor is on the first row again.
    qEtq.disableControls();
    for (qEtq.first(); !qEtq.eof(); qEtq.next()) {
        TEtiquetaInterna e;
        e.CODIGO_BARRA = qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).asString();
        e.CODIGO_PRODUTO = qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asFloat();
        e.ID = qEtq.fieldByName(QStringLiteral("ID")).asFloat();
        etiquetaInterna.append(e);
    }
    qEtq.first();
    qEtq.enableControls();
}

// ---------------------------------------------------------------------------- order label

std::optional<ProdutoEmProducao::OrdemDaEtiqueta> ProdutoEmProducao::buscaOP(double idTabelaPcp, double idProcesso,
                                                                              const QString& tipo,
                                                                              const QString& codigoProduto) {
    // The query stays open after the call, and the next search closes it before binding its own
    // values.
    Q_BuscaOP.close();
    Q_BuscaOP.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(idTabelaPcp);
    Q_BuscaOP.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idProcesso);
    Q_BuscaOP.paramByName(QStringLiteral("TIPO_ETIQUETA")).setAsString(tipo);
    Q_BuscaOP.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigoProduto);
    Q_BuscaOP.open();
    if (Q_BuscaOP.isEmpty())
        return std::nullopt;
    // Order and product are taken from the row found and not from the arguments, so they can
    // differ from what was asked.
    OrdemDaEtiqueta o;
    o.idTabelaPcp = Q_BuscaOP.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
    o.codigoProduto = Q_BuscaOP.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
    // Only the "OP" type can report a grouped process; for other types the column is not even
    // read.
    o.processoAgrupado = tipo == QLatin1String("OP") &&
                         Q_BuscaOP.fieldByName(QStringLiteral("POSSUI_PROCESSO_AGRUPADO")).asFloat() != 0;
    return o;
}

// Holds only when all four conditions do: details open, standard weight permitted, its type "A",
// and the box's lot marked as leftover with exactly 1. aberto() comes first so the columns are
// read only from open details.
bool ProdutoEmProducao::PesoPadraoAutomaticoSobra(const LoteCaixa& lote) const {
    return aberto() && numero(QStringLiteral("PERMITE_PESO_PADRAO")) == 1 &&
           texto(QStringLiteral("TIPO_PESO_PADRAO")) == QLatin1String("A") && lote.sobra == 1;
}

}  // namespace station
