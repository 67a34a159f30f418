#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

// Draws labels to PNG files through the Node renderer script (render-zpl.mjs and the
// npm package it loads), one label at a time, in order. A label it cannot draw gets
// no picture; a renderer that dies is started again for the next label.
class PreviewZpl : public QObject {
    Q_OBJECT
public:
    PreviewZpl(QString node, QString script, double larguraMm, double alturaMm, int dpmm, QObject* parent = nullptr);
    ~PreviewZpl() override;

    // Draws one label of job `trabalho` as it comes out (`<base>-<etiqueta>.png`);
    // the end of the job is told once its labels are all queued.
    void desenhaEtiqueta(int trabalho, int etiqueta, const QString& base, const QByteArray& zpl);
    void fechaTrabalho(int trabalho);

private:
    struct Pedido {
        int trabalho = 0;
        int etiqueta = 0;   // 1-based; 0 closes the job
        QString saida;
        QByteArray zpl;
    };

    void inicia();
    void proximo();
    void lidas();
    void terminou();
    void conclui(const Pedido& p, bool ok, const QString& erro);

    QString node_;
    QString script_;
    double largura_;
    double altura_;
    int dpmm_;
    QProcess* processo_ = nullptr;
    bool pronto_ = false;
    bool emCurso_ = false;
    bool desligado_ = false;
    int reinicios_ = 0;
    QString motivo_;
    QByteArray buffer_;
    QList<Pedido> fila_;
};
