#pragma once

#include "devices/RotinaBalancaQuadro.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

// One reading of the simulated scale; vezes frames (0: until another reading).
struct LeituraSimulada {
    double peso = 0;
    bool estavel = true;
    int vezes = 1;
    QString aviso;  // said on stdout, with the time, when its first frame goes out
};

// A whole box on the scale ("box <kg> [hold N]"): the load coming on with a moving
// reading, the weight settling and held stable for N frames (default 15; 0: until the
// next line), then the load taken off (a stable zero). Its number n is said on stdout
// as "box <n> stable <kg> <time>" at the first stable frame and "box <n> off <time>".
std::optional<QList<LeituraSimulada>> interpretaCaixa(const QString& linha, int numero, QString& erro);

// Script and live-input line: "<weight> [s|stable|m|osc] [xN]"; blank lines and
// "#" comments give nothing.
std::optional<LeituraSimulada> interpretaLinha(const QString& linha, QString& erro);

// A scale on a pseudo-terminal, a TCP port or the scale file.
class SimuladorBalanca : public QObject {
    Q_OBJECT
public:
    enum class Transporte { Pty, Tcp, Arquivo };
    struct Opcoes {
        devices::ProtocoloBalanca protocolo = devices::ProtocoloBalanca::Generico;
        devices::ConfiguracaoBalanca cfg;
        Transporte transporte = Transporte::Pty;
        quint16 porta = 0;
        QString arquivo;
        QString origem;
        int intervaloMs = 200;
        double oscilacao = 0.005;
        bool sairNoFim = false;
        bool verboso = false;
    };

    SimuladorBalanca(Opcoes opcoes, QList<LeituraSimulada> roteiro, QObject* parent = nullptr);
    ~SimuladorBalanca() override;

    // Opens the transport; endereco is the line to print ("PTY /dev/pts/7").
    bool iniciar(QString& erro, QString& endereco);
    // A line typed on the console: a new reading, "s"/"m" to change the state, "q" to quit.
    void entradaAoVivo(const QString& linha);

signals:
    void terminou();

private:
    void tique();
    void envia(const QByteArray& bytes, QTcpSocket* so = nullptr);
    void recebido(const QByteArray& bytes, QTcpSocket* de);
    QByteArray quadro(const LeituraSimulada& l);
    std::optional<LeituraSimulada> proxima();
    void escreveArquivo();

    Opcoes opcoes_;
    QList<LeituraSimulada> roteiro_;
    int indice_ = 0;
    int restantes_ = 0;
    std::optional<LeituraSimulada> atual_;
    quint64 quadros_ = 0;
    int caixas_ = 0;

    int mestre_ = -1;
    int escravo_ = -1;
    QSocketNotifier* notificador_ = nullptr;
    QTcpServer* servidor_ = nullptr;
    QList<QTcpSocket*> clientes_;
    QTimer* timer_ = nullptr;
};
