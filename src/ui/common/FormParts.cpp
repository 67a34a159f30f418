/*
 * Centres a window on its screen and builds the toolbar strip that heads it.
 */
#include "ui/common/FormParts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

void centreOnScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry includes the title bar and borders, and move() places that same outer
    // corner of a window. The window needs its final size before the call, or it ends up off
    // centre.
    QRect r = w->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    w->move(r.topLeft());
}

QToolBar* addToolBarPanel(QWidget* window, QVBoxLayout* mainLayout, QFrame** panel) {
    auto* strip = new QFrame(window);
    strip->setObjectName(QStringLiteral("Panel_ToolBar"));
    strip->setAutoFillBackground(true);
    // The rules are tied to the object name, so the background and border do not spread to the
    // strip's children.
    strip->setStyleSheet(QStringLiteral(
        "#Panel_ToolBar { background: white; border-bottom: 1px solid #c8c8c8; }"
        "#Panel_ToolBar QToolButton { padding: 4px 10px; font-weight: 600; }"));
    auto* barLayout = new QHBoxLayout(strip);
    barLayout->setContentsMargins(4, 2, 4, 2);
    auto* bar = new QToolBar(strip);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(22, 22));
    bar->setMovable(false);
    bar->setFloatable(false);
    barLayout->addWidget(bar);
    // Appended after whatever the layout already holds: call this before adding anything else for
    // the strip to be on top.
    mainLayout->addWidget(strip);
    if (panel)
        *panel = strip;
    return bar;
}

}  // namespace ui
