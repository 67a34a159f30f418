#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <memory>

// Draws labels to PNG files with the virtual printer's renderer (render-zpl.mjs and
// the npm package zpl-renderer-js), the way the virtual printer draws what it gets.
// Starting the renderer takes longer than rendering a layout, so inicia() starts it
// early, while the layout is read from the database, and desenha() waits for it.
class DesenhoEtiqueta {
public:
    DesenhoEtiqueta();
    ~DesenhoEtiqueta();
    DesenhoEtiqueta(const DesenhoEtiqueta&) = delete;
    DesenhoEtiqueta& operator=(const DesenhoEtiqueta&) = delete;

    // Starts the renderer without waiting for it (once; desenha() starts it when not yet).
    void inicia();

    // Draws each label to its file (same count) at `dpmm` dots per millimetre (8 for
    // 203 dpi, 12 for 300, 24 for 600); false with the reason in erro() at the first
    // label that could not be drawn.
    bool desenha(const QList<QByteArray>& etiquetas, const QStringList& arquivos, int dpmm);
    QString erro() const { return m_erro; }

    // The renderer script: KALDO_RENDER_ZPL_SCRIPT, else beside this program, else the source tree's.
    static QString script();

private:
    void encerra();

    std::unique_ptr<QProcess> m_processo;
    QString m_erro;
};
