#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QSocketNotifier;
class PreviewZpl;

// The labels (^XA .. ^XZ, in any letter case) of a job, in order; text outside them
// and a label without its end are left out.
QList<QByteArray> cortaEtiquetas(const QByteArray& trabalho);

// A raw network label printer: every connection's bytes become one numbered job file
// in the folder, with a line in index.txt; with previews each label of a job is
// drawn to a PNG beside it. The printer closes its side once the job is stored.
class SimuladorImpressora : public QObject {
    Q_OBJECT
public:
    enum class Modo {
        Normal,
        Recusa,     // the port is taken but nobody listens: connections are refused
        ParaDeLer,  // connections are accepted and never read
    };
    struct Opcoes {
        quint16 porta = 9100;
        QString pasta;
        Modo modo = Modo::Normal;
        qint64 resetApos = -1;  // cut the connection with a reset after this many bytes
        bool mantemAberta = false;  // never close a connection from this side
        bool preview = false;
        QString node = QStringLiteral("node");
        QString renderizador;   // render-zpl.mjs
        double larguraMm = 101.6;
        double alturaMm = 152.4;
        int dpmm = 8;
    };

    explicit SimuladorImpressora(Opcoes opcoes, QObject* parent = nullptr);
    ~SimuladorImpressora() override;

    // Takes the port and the folder; false with the reason when it cannot.
    bool iniciar(QString& erro);
    quint16 porta() const { return porta_; }
    QString pasta() const { return pasta_; }

private:
    struct Conexao {
        int fd = -1;
        QString par;
        QByteArray dados;
        QSocketNotifier* leitura = nullptr;
    };

    void aceita();
    void le(int fd);
    void encerra(int fd, bool reset);
    int guarda(const QByteArray& dados, const QString& par, const QString& nota);

    Opcoes opcoes_;
    QString pasta_;
    quint16 porta_ = 0;
    int escuta_ = -1;
    QSocketNotifier* aceitacao_ = nullptr;
    QMap<int, Conexao> conexoes_;
    QList<int> parados_;
    int ultimo_ = 0;
    PreviewZpl* preview_ = nullptr;
};
