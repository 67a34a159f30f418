/*
 * Finds the scales of a terminal and keeps one connection object for each distinct port. Two
 * queries number the same ports: one feeds the selector, the other drives cria(), which loads each
 * port's settings and appends a serial or a network object. A selector position is then turned
 * into an object by entrada() or BalancaDaLista(). The list holds guarded pointers, so an object
 * destroyed by its owner reads as null here and not as a dangling address.
 */
#include "devices/ListaBalancas.h"

#include "db/Query.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "devices/SerialPort.h"
#include "devices/TcpClient.h"

namespace devices {

QStringList SqlQryBalanca() {
    // The address numbering must follow Q_ListaBalanca's port order (nulls last), so
    // that INDICE n of a serial scale is entry n of the connection list.
    return {
        "SELECT /*ROTINASBALANCA*/ PB.DESCRICAO_BALANCA, B.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA,",
        "       PB.ID_PARAMETRO_BALANCA, TMP.INDICE, PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA",
        "  FROM KALDO_PCP.PARAMETRO_BALANCA_ITEM PB",
        "  JOIN KALDO_PCP.BALANCA B ON PB.ID_BALANCA = B.ID_BALANCA",
        "  JOIN KALDO_PCP.PARAMETRO_BALANCA P ON PB.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA",
        "  JOIN (SELECT ROW_NUMBER() OVER (ORDER BY MIN(X.PORTA), MIN(X.IP_PORTA), MIN(X.IP)) - 1 INDICE,",
        "               COALESCE(X.PORTA, X.IP || CASE WHEN X.IP_PORTA IS NULL THEN '' ELSE ':' || X.IP_PORTA END) ENDERECO",
        "          FROM KALDO_PCP.PARAMETRO_BALANCA_ITEM X",
        "          JOIN KALDO_PCP.PARAMETRO_BALANCA Y ON Y.ID_PARAMETRO_BALANCA = X.ID_PARAMETRO_BALANCA",
        "         WHERE Y.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "           AND Y.ESTACAO = :NOME_ESTACAO",
        "         GROUP BY COALESCE(X.PORTA, X.IP || CASE WHEN X.IP_PORTA IS NULL THEN '' ELSE ':' || X.IP_PORTA END)) TMP",
        "    ON TMP.ENDERECO IS NOT DISTINCT FROM COALESCE(PB.PORTA, PB.IP || CASE WHEN PB.IP_PORTA IS NULL THEN '' ELSE ':' || PB.IP_PORTA END)",
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "   AND P.ESTACAO = :NOME_ESTACAO",
        " ORDER BY PB.PADRAO DESC, PB.ID_PARAMETRO_BALANCA_ITEM",
    };
}

void AbreQryBalanca(db::Query& q, int codigoEmpresa, const QString& nomeEstacao) {
    // The query may still be open from an earlier call, so it is closed before its text and
    // parameters change.
    q.close();
    q.setSql(SqlQryBalanca());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    q.open();
}

// Grouping puts all items without a port in one row: items on COM1, COM1, COM2 and two network
// items give INDICE 0, 1 and 2.
QStringList SqlListaBalanca() {
    return {
        "SELECT /*ROTINASBALANCA*/ ROW_NUMBER() OVER (ORDER BY PBI.PORTA) - 1 INDICE, PBI.PORTA,",
        "       MIN(PBI.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM",
        "  FROM KALDO_PCP.PARAMETRO_BALANCA_ITEM PBI",
        "  JOIN KALDO_PCP.PARAMETRO_BALANCA PB ON PB.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA",
        " WHERE PB.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "   AND PB.ESTACAO = :NOME_ESTACAO",
        " GROUP BY PBI.PORTA",
        " ORDER BY PBI.PORTA",
    };
}

EstadoSeletorBalanca ExibeSeletorBalanca(const TParametrizacaoPeriferico& p, int quantidadeBalancas) {
    EstadoSeletorBalanca e;
    // Any non-zero value hides the selector, and the early return leaves both flags false.
    if (p.TerminalSemPortaSerial != 0)
        return e;
    e.visivel = true;
    e.habilitado = quantidadeBalancas > 1;
    return e;
}

// Appends to what is already there, so a refill needs limpa() first. An entry's position equals
// the row's INDICE only while every row is "S" or "I".
void ListaBalancas::cria(int codigoEmpresa, const QString& nomeEstacao, const QString& databaseName) {
    db::Query q(databaseName);
    q.setSql(SqlListaBalanca());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The lowest item id stands for the whole port; its settings alone decide the kind of
        // connection.
        const qint64 item = q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger();
        const TParametrizacaoPeriferico rascunho =
            CarregaParametrosPeriferico(codigoEmpresa, nomeEstacao, item, databaseName);
        if (rascunho.balancaComunicacao == QLatin1String("S")) {
            auto* porta = new SerialPort(m_dono);  // COM1, 9600 8N1, no flow control
            m_entradas.append(porta);
        } else if (rascunho.balancaComunicacao == QLatin1String("I")) {
            m_entradas.append(new TcpClient(m_dono));
        }
    }
}

QObject* ListaBalancas::entrada(int indice) const {
    // Checked here so that a bad selector position raises an exception; the pointer returned can
    // still be null if the object has been destroyed.
    if (indice < 0 || indice >= m_entradas.size())
        throw ListaIndexError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice).toStdString());
    return m_entradas.at(indice);
}

SerialPort* ListaBalancas::BalancaDaLista(int indice) const {
    // The cast gives null for a network entry and for a destroyed object, and both end in the same
    // exception as a bad index.
    auto* porta = qobject_cast<SerialPort*>(entrada(indice));
    if (!porta)
        throw ListaIndexError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice).toStdString());
    return porta;
}

void ListaBalancas::fechaSeriais() {
    // as_const keeps the loop from detaching the list; destroyed and network entries fail the cast
    // and are passed over.
    for (const QPointer<QObject>& e : std::as_const(m_entradas))
        if (auto* porta = qobject_cast<SerialPort*>(e.data()))
            if (porta->connected())
                porta->close();
}

}  // namespace devices
