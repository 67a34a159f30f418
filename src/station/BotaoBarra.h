#pragma once

#include <QToolButton>

namespace station {

// A button of the station's toolbar that shows its caption on two lines under its icon
// ("<F1>" above "Produção"), so that every caption of a full toolbar is read whole on
// the lines' screens instead of being cut to make room. Its text stays the caption.
class BotaoBarra : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The caption as it is shown: broken after its key ("<Alt+F11>"), else at the
    // space nearest its middle; a single word stays on one line.
    static QString emDuasLinhas(const QString& texto);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace station
