#include "DesenhoEtiqueta.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

constexpr int kPrazoMs = 20000;

// One JSON answer line of the renderer.
bool leResposta(QProcess& p, QJsonObject& resposta) {
    QByteArray linha;
    while (!linha.endsWith('\n')) {
        if (p.canReadLine()) {
            linha += p.readLine();
            continue;
        }
        if (!p.waitForReadyRead(kPrazoMs))
            return false;
    }
    resposta = QJsonDocument::fromJson(linha).object();
    return true;
}

}  // namespace

DesenhoEtiqueta::DesenhoEtiqueta(int dpmm) : m_dpmm(dpmm) {}

QString DesenhoEtiqueta::script() {
    const QString env = qEnvironmentVariable("KALDO_RENDER_ZPL_SCRIPT");
    if (!env.isEmpty())
        return env;
    const QString aqui = QCoreApplication::applicationDirPath() + QStringLiteral("/render-zpl.mjs");
    if (QFileInfo::exists(aqui))
        return aqui;
    return QStringLiteral(KALDO_RENDER_ZPL_SCRIPT);
}

bool DesenhoEtiqueta::desenha(const QList<QByteArray>& etiquetas, const QStringList& arquivos) {
    const QString s = script();
    if (!QFileInfo::exists(s)) {
        m_erro = QStringLiteral("no renderer script %1").arg(s);
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setWorkingDirectory(QFileInfo(s).absolutePath());
    p.start(QStringLiteral("node"), {s});
    if (!p.waitForStarted(kPrazoMs)) {
        m_erro = QStringLiteral("cannot run node: %1").arg(p.errorString());
        return false;
    }
    QJsonObject r;
    if (!leResposta(p, r) || !r.value(QStringLiteral("ready")).toBool()) {
        m_erro = QStringLiteral("the renderer did not start: %1").arg(r.value(QStringLiteral("error")).toString());
        p.kill();
        p.waitForFinished();
        return false;
    }
    bool ok = true;
    for (int i = 0; i < etiquetas.size() && ok; ++i) {
        const QJsonObject pedido{{QStringLiteral("id"), i + 1},
                                 {QStringLiteral("zpl"), QString::fromLatin1(etiquetas[i].toBase64())},
                                 {QStringLiteral("out"), QFileInfo(arquivos[i]).absoluteFilePath()},
                                 {QStringLiteral("width"), 101.6},
                                 {QStringLiteral("height"), 152.4},
                                 {QStringLiteral("dpmm"), m_dpmm}};
        p.write(QJsonDocument(pedido).toJson(QJsonDocument::Compact) + '\n');
        if (!leResposta(p, r)) {
            m_erro = QStringLiteral("the renderer gave no answer");
            ok = false;
        } else if (!r.value(QStringLiteral("ok")).toBool()) {
            m_erro = r.value(QStringLiteral("error")).toString();
            ok = false;
        }
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(kPrazoMs))
        p.kill();
    return ok;
}
