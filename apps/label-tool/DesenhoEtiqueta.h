#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Draws labels to PNG files with the virtual printer's renderer (render-zpl.mjs and
// the npm package zpl-renderer-js), the way the virtual printer draws what it gets.
class DesenhoEtiqueta {
public:
    // dpmm: dots per millimetre of the printer (8 for 203 dpi, 12 for 300, 24 for 600).
    explicit DesenhoEtiqueta(int dpmm);

    // Draws each label to its file (same count); false with the reason in erro() at
    // the first label that could not be drawn.
    bool desenha(const QList<QByteArray>& etiquetas, const QStringList& arquivos);
    QString erro() const { return m_erro; }

    // The renderer script: KALDO_RENDER_ZPL_SCRIPT, else beside this program, else the source tree's.
    static QString script();

private:
    int m_dpmm;
    QString m_erro;
};
