/*
 * Lays out tiles in a scrolling grid and turns taps and keys on them into one signal carrying the
 * tile's index. Tiles and labels are kept in two parallel lists, so one index serves for painting,
 * lookup and the signal. Filling the grid replaces all tiles; filling and resizing both recompute
 * the heights. Mouse and keyboard input arrives through an event filter set on each tile and its
 * label.
 */
#include "station/GradeBlocos.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>

namespace station {

namespace {
constexpr int Espaco = 8;
}

// Row and column counts below 1 are raised to 1, since both are used as divisors later.
GradeBlocos::GradeBlocos(int linhas, int colunas, const QString& nomeRotulo, QWidget* parent)
    : QScrollArea(parent), m_linhas(qMax(1, linhas)), m_colunas(qMax(1, colunas)), m_nomeRotulo(nomeRotulo) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);  // the tiles take the keyboard, not the area around them
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A scroll bar a finger can hit; a swipe scrolls too on touch screens.
    verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 40px; }"));
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    m_pagina = new QWidget(this);
    m_grade = new QGridLayout(m_pagina);
    m_grade->setContentsMargins(0, 0, 0, 0);
    m_grade->setSpacing(Espaco);
    m_grade->setAlignment(Qt::AlignTop);
    setWidget(m_pagina);
}

void GradeBlocos::preenche(const QStringList& textos) {
    m_pressionado = nullptr;
    // Deleting a tile also deletes its label and layout, which are its children, and takes it out
    // of the grid. The label list is therefore only cleared.
    for (QFrame* b : std::as_const(m_blocos))
        delete b;
    m_blocos.clear();
    m_rotulos.clear();
    for (int i = 0; i < textos.size(); ++i) {
        auto* b = new QFrame(m_pagina);
        b->setObjectName(QStringLiteral("pnlBloco%1").arg(i));
        b->setFrameShape(QFrame::StyledPanel);
        b->setFrameShadow(QFrame::Raised);
        b->setAutoFillBackground(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::StrongFocus);  // Tab and the arrows reach it, Enter or Space chooses
        auto* l = new QLabel(textos.at(i), b);
        l->setObjectName(m_nomeRotulo);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        auto* v = new QVBoxLayout(b);
        v->setContentsMargins(6, 6, 6, 6);
        v->addWidget(l);
        // The label covers most of the tile and gets the mouse events first, so both are watched.
        b->installEventFilter(this);
        l->installEventFilter(this);
        // Integer division gives the row and the remainder the column: with 3 columns, tile 7 goes
        // to row 2, column 1.
        m_grade->addWidget(b, i / m_colunas, i % m_colunas);
        m_blocos.push_back(b);
        m_rotulos.push_back(l);
    }
    // Empty columns are stretched too, so two tiles in a grid of four columns each keep a quarter
    // of the width.
    for (int c = 0; c < m_colunas; ++c)
        m_grade->setColumnStretch(c, 1);
    ajustaAlturas();
    verticalScrollBar()->setValue(0);
}

QFrame* GradeBlocos::bloco(int indice) const {
    return indice >= 0 && indice < m_blocos.size() ? m_blocos.at(indice) : nullptr;
}

QLabel* GradeBlocos::rotulo(int indice) const {
    return indice >= 0 && indice < m_rotulos.size() ? m_rotulos.at(indice) : nullptr;
}

int GradeBlocos::indiceDe(const QObject* o) const {
    for (int i = 0; i < m_blocos.size(); ++i)
        if (m_blocos.at(i) == o || m_rotulos.at(i) == o)
            return i;
    return -1;
}

void GradeBlocos::pinta(int indice, const QColor& c) {
    QFrame* b = bloco(indice);
    if (!b)
        return;
    // The colour lives in the tile's own palette, which is where cor() reads it back; it shows
    // because the tile fills its background.
    QPalette p = b->palette();
    p.setColor(QPalette::Window, c);
    b->setPalette(p);
    b->update();
}

void GradeBlocos::pintaTodos(const QColor& c) {
    for (int i = 0; i < m_blocos.size(); ++i)
        pinta(i, c);
}

QColor GradeBlocos::cor(const QFrame* b) { return b ? b->palette().color(QPalette::Window) : QColor(); }

// The gaps between rows are taken off first: 600 pixels and 5 rows give (600 - 32) / 5 = 113. At
// 360 pixels the result would be 65, so the minimum of 72 applies and fewer rows fit the view.
int GradeBlocos::alturaBloco() const {
    const int h = (viewport()->height() - Espaco * (m_linhas - 1)) / m_linhas;
    return qMax(h, AlturaMinima);
}

void GradeBlocos::ajustaAlturas() {
    const int h = alturaBloco();
    for (QFrame* b : std::as_const(m_blocos))
        b->setFixedHeight(h);
    // The page is as tall as its rows, so the rows past the first page scroll.
    const int linhas = (int(m_blocos.size()) + m_colunas - 1) / m_colunas;
    // The row count is rounded up: 12 tiles in 5 columns make 3 rows, and at height 113 the page
    // needs 3 * 113 + 2 * 8 = 355 pixels.
    m_pagina->setMinimumHeight(linhas > 0 ? linhas * h + (linhas - 1) * Espaco : 0);
    verticalScrollBar()->setSingleStep(h + Espaco);
    // A step includes the gap after each row, so paging lands on the top edge of a row.
    verticalScrollBar()->setPageStep((h + Espaco) * m_linhas);
}

void GradeBlocos::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    ajustaAlturas();
}

bool GradeBlocos::eventFilter(QObject* watched, QEvent* event) {
    const int indice = indiceDe(watched);
    // Focus and keys concern the tile itself; the label does not pass this test.
    if (indice >= 0 && watched == m_blocos.at(indice)) {
        QFrame* b = m_blocos.at(indice);
        if (event->type() == QEvent::FocusIn) {
            b->setFrameShape(QFrame::Box);  // where Enter lands, seen from afar
            b->setLineWidth(3);
            ensureWidgetVisible(b);
        } else if (event->type() == QEvent::FocusOut) {
            b->setFrameShape(QFrame::StyledPanel);
            b->setLineWidth(1);
        } else if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(event)->key();
            int destino = -1;
            switch (tecla) {
            case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space:
                emit clicado(indice);
                return true;
            // Left and right follow the index, so they cross row ends: with 3 columns, left from
            // tile 3 goes to tile 2 in the row above. A target outside the list moves nothing and
            // the key goes on to the default handling.
            case Qt::Key_Left: destino = indice - 1; break;
            case Qt::Key_Right: destino = indice + 1; break;
            case Qt::Key_Up: destino = indice - m_colunas; break;
            case Qt::Key_Down: destino = indice + m_colunas; break;
            default: break;
            }
            if (destino >= 0 && destino < m_blocos.size()) {
                m_blocos.at(destino)->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) {
            const int i = indiceDe(watched);
            if (i < 0) {
                // the page under the tiles (the scroll area watches it too)
            } else if (event->type() == QEvent::MouseButtonPress) {
                m_pressionado = m_blocos.at(i);
            } else if (m_pressionado == m_blocos.at(i)) {
                // Released on the tile it was pressed on: a tap, not a swipe away.
                m_pressionado = nullptr;
                // The pressed tile is forgotten before the signal, so one press gives at most one
                // click even if the release is also seen by the other watched widget.
                emit clicado(i);
                return true;
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace station
