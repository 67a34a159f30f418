#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace db {
class Query;
}

namespace devices {

class SerialPort;
struct TParametrizacaoPeriferico;

// Text of `qryBalanca`, the terminal's scales for the selector: one row per scale
// item with INDICE = 0-based number of its address (PORTA, or IP:IP_PORTA for network
// scales), serial ports first in port order. Default scale first.
// Parameters CODIGO_EMPRESA, NOME_ESTACAO.
QStringList SqlQryBalanca();
// Binds and opens `qryBalanca` on q (its database is the caller's choice).
void AbreQryBalanca(db::Query& q, int codigoEmpresa, const QString& nomeEstacao);

// Text of `Q_ListaBalanca`: the terminal's distinct PORTA values in order (network
// items, without a port, last and together), each with INDICE and the lowest item id.
QStringList SqlListaBalanca();

// What the scale selector shows: hidden for a terminal without serial port; enabled
// (window colour) with more than one scale, disabled (button-face colour) with one.
struct EstadoSeletorBalanca {
    bool visivel = false;
    bool habilitado = false;
};
EstadoSeletorBalanca ExibeSeletorBalanca(const TParametrizacaoPeriferico& parametros, int quantidadeBalancas);

// A selector position with no connection in the list.
class ListaIndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// `FListaDeBalanca`: one connection object per distinct scale port of the terminal,
// serial ports and then one shared entry for network scales. The objects belong to
// the owner given at construction (the login window); the list only refers to them.
class ListaBalancas {
public:
    explicit ListaBalancas(QObject* dono) : m_dono(dono) {}

    // `CriaListaBalancas`: fills the list from Q_ListaBalanca, loading each port's
    // first item to learn whether it is serial ("S": a new SerialPort with default
    // settings) or network ("I": a new TcpClient); other items add nothing.
    void cria(int codigoEmpresa, const QString& nomeEstacao,
              const QString& databaseName = QStringLiteral("Data_Base"));

    int count() const { return int(m_entradas.size()); }
    QObject* entrada(int indice) const;
    // `BalancaDaLista`: the serial port at the index. ListaIndexError when the index
    // is outside the list or the entry is not a serial port.
    SerialPort* BalancaDaLista(int indice) const;
    // Closes every open serial entry, without storing settings.
    void fechaSeriais();
    // Forgets the entries (the owner keeps the objects).
    void limpa() { m_entradas.clear(); }

private:
    QObject* m_dono;
    QList<QPointer<QObject>> m_entradas;
};

}  // namespace devices
