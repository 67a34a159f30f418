#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QLocalServer;
class QSocketNotifier;
class QTimer;
class PreviewZpl;

// The labels (^XA .. ^XZ, in any letter case) of a job, in order; text outside them
// and a label without its end are left out.
QList<QByteArray> cortaEtiquetas(const QByteArray& trabalho);

// A graphic a job downloads (~DG): its name in the printer's memory ("R:LOGO.GRF"),
// its size and the download to draw it with.
struct GraficoRecebido {
    QString nome;
    int bytes = 0;
    int bytesLinha = 0;
    QByteArray comando;
};
QList<GraficoRecebido> graficosRecebidos(const QByteArray& trabalho);

// A raw network label printer: every connection's bytes become one numbered job file
// in the folder, with a line in index.txt; the printer closes its side once the job
// is stored (unless it keeps connections open).
//
// Like a ZPL printer it answers the host status query (~HS) at once, and cancels with
// ~JA every label it holds; those commands are not part of the job file. Each
// complete label goes into the receive buffer and comes out at the drain speed while
// the printer is ready: it is then listed in printed.txt and, with previews, drawn
// beside its job with the graphics (~DG) received so far in its memory; a job of
// graphics alone gets a picture of each. Paused, out of paper, with the head open or
// without ribbon, nothing comes out; in the last three it does not answer the query,
// as Zebra printers do.
class SimuladorImpressora : public QObject {
    Q_OBJECT
public:
    enum class Modo {
        Normal,
        Recusa,     // the port is taken but nobody listens: connections are refused
        ParaDeLer,  // connections are accepted and never read
    };
    enum class Estado { Pronta, SemEtiquetas, Pausa, CabecaAberta, RibbonEsgotado };
    struct Opcoes {
        quint16 porta = 9100;
        QString pasta;
        Modo modo = Modo::Normal;
        qint64 resetApos = -1;      // cut the connection with a reset after this many bytes
        bool mantemAberta = false;  // never close a connection from this side
        double etiquetasPorSegundo = 4;  // drain speed; 0 empties the buffer at once
        bool semStatus = false;          // an older printer: never answers ~HS
        bool statusNasFalhas = false;    // answers ~HS in every state, with its flags
        QString controle;                // local socket for state commands; empty none
        bool preview = false;
        QString node = QStringLiteral("node");
        QString renderizador;   // render-zpl.mjs
        double larguraMm = 101.6;
        double alturaMm = 152.4;
        int dpmm = 8;
    };

    explicit SimuladorImpressora(Opcoes opcoes, QObject* parent = nullptr);
    ~SimuladorImpressora() override;

    // Takes the port, the folder and the control socket; false with the reason.
    bool iniciar(QString& erro);
    quint16 porta() const { return porta_; }
    QString pasta() const { return pasta_; }

    Estado estado() const { return estado_; }
    void mudaEstado(Estado estado);
    static std::optional<Estado> estadoDoNome(const QString& nome);
    static QString nomeDoEstado(Estado estado);

private:
    struct Conexao {
        int fd = -1;
        QString par;
        QByteArray dados;       // the job: what came, less the host commands
        QByteArray pendente;    // the start of a host command cut by the read
        qint64 lidos = 0;       // every byte read
        int numero = 0;         // job number, given with its first byte of data
        int etiquetas = 0;      // labels complete so far
        qsizetype inicio = -1;  // start of the label being received
        qsizetype varrido = 0;  // where the search for label marks goes on
        bool comandos = false;  // host commands came
        QSocketNotifier* leitura = nullptr;
    };
    struct Formato {
        int trabalho = 0;
        int etiqueta = 0;
        QByteArray zpl;
    };

    void aceita();
    void le(int fd);
    void processa(Conexao& c, const char* dados, qsizetype n);
    void dadosDoTrabalho(Conexao& c, const QByteArray& bytes);
    void respondeStatus(const Conexao& c);
    void cancelaTudo();
    void esvazia();
    void saiEtiqueta();
    void trabalhoConcluido(int numero);
    void guardaGraficos(int numero, const QByteArray& dados);
    QByteArray memoriaGraficos() const;
    void encerra(int fd, bool reset);
    bool guarda(int numero, const QByteArray& dados, const QString& par, const QString& nota);
    void comandoControle();
    QString baseTrabalho(int numero) const;

    Opcoes opcoes_;
    QString pasta_;
    quint16 porta_ = 0;
    int escuta_ = -1;
    QSocketNotifier* aceitacao_ = nullptr;
    QMap<int, Conexao> conexoes_;
    QList<int> parados_;
    int ultimo_ = 0;
    PreviewZpl* preview_ = nullptr;
    QMap<QString, QByteArray> graficos_;  // graphics received, by name
    Estado estado_ = Estado::Pronta;
    QList<Formato> buffer_;
    QMap<int, int> naFila_;      // labels of a job still in the buffer
    QSet<int> encerrados_;       // jobs whose connection has ended
    QTimer* dreno_ = nullptr;
    QLocalServer* controle_ = nullptr;
};
