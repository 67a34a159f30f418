#include "DesenhoEtiqueta.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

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

DesenhoEtiqueta::DesenhoEtiqueta() = default;

// Still running here: started for a picture that is not drawn (the layout failed).
DesenhoEtiqueta::~DesenhoEtiqueta() { encerra(); }

QString DesenhoEtiqueta::script() {
    const QString env = qEnvironmentVariable("KALDO_RENDER_ZPL_SCRIPT");
    if (!env.isEmpty())
        return env;
    const QString aqui = QCoreApplication::applicationDirPath() + QStringLiteral("/render-zpl.mjs");
    if (QFileInfo::exists(aqui))
        return aqui;
    return QStringLiteral(KALDO_RENDER_ZPL_SCRIPT);
}

void DesenhoEtiqueta::inicia() {
    if (m_processo)
        return;
    const QString s = script();
    m_processo = std::make_unique<QProcess>();
    if (!QFileInfo::exists(s))
        return;  // desenha() says so
    m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo->setWorkingDirectory(QFileInfo(s).absolutePath());
    // The renderer makes no TLS connection: extra CA certificates would only cost
    // Node a tenth of a second reading them at start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("NODE_EXTRA_CA_CERTS"));
    m_processo->setProcessEnvironment(env);
    m_processo->start(QStringLiteral("node"), {s});
}

void DesenhoEtiqueta::encerra() {
    if (!m_processo || m_processo->state() == QProcess::NotRunning)
        return;
    // Every picture it answered for is in its file already (written aside and renamed
    // before the answer): nothing is lost by not waiting for Node to tear down.
    m_processo->kill();
    m_processo->waitForFinished(2000);
}

bool DesenhoEtiqueta::desenha(const QList<QByteArray>& etiquetas, const QStringList& arquivos, int dpmm) {
    const QString s = script();
    if (!QFileInfo::exists(s)) {
        m_erro = QStringLiteral("no renderer script %1").arg(s);
        return false;
    }
    inicia();
    QProcess& p = *m_processo;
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
                                 {QStringLiteral("dpmm"), dpmm}};
        p.write(QJsonDocument(pedido).toJson(QJsonDocument::Compact) + '\n');
        if (!leResposta(p, r)) {
            m_erro = QStringLiteral("the renderer gave no answer");
            ok = false;
        } else if (!r.value(QStringLiteral("ok")).toBool()) {
            m_erro = r.value(QStringLiteral("error")).toString();
            ok = false;
        }
    }
    encerra();
    // A renderer stopped in the middle of a picture leaves no half of it behind.
    if (!ok)
        for (const QString& a : arquivos)
            QFile::remove(QFileInfo(a).absoluteFilePath() + QStringLiteral(".part"));
    return ok;
}
