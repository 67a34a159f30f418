/*
 * Watches the whole application for operator input and the event loop for the moment it runs out
 * of work, and calls one function for each. Both hooks are set and removed together, guarded by
 * one flag, so repeated calls do no harm.
 */
#include "station/IdleHooks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMouseEvent>

namespace station {

IdleHooks::IdleHooks(std::function<void()> ociosa, std::function<void()> atividade, QObject* parent)
    : QObject(parent), m_ociosa(std::move(ociosa)), m_atividade(std::move(atividade)) {}

IdleHooks::~IdleHooks() { remove(); }

void IdleHooks::instala() {
    if (m_instalado)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application or its dispatcher nothing is marked as installed, so a later call can
    // still succeed.
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app ? app->thread() : nullptr);
    if (!app || !d)
        return;
    app->installEventFilter(this);
    // The connection is direct: a queued call would post an event and wake the loop that was about
    // to sleep.
    m_espera = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (m_ociosa)
            m_ociosa();
    }, Qt::DirectConnection);
    m_instalado = true;
}

void IdleHooks::remove() {
    if (!m_instalado)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect(m_espera);
    m_instalado = false;
}

bool IdleHooks::ehAtividade(const QEvent* e, const QSet<int>& avisos) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
        return true;
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton b = static_cast<const QMouseEvent*>(e)->button();
        return b == Qt::LeftButton || b == Qt::RightButton;
    }
    default:
        return avisos.contains(int(e->type()));
    }
}

// The event is always passed on. One action can be reported more than once, as an event a widget
// ignores is offered to its parent.
bool IdleHooks::eventFilter(QObject* watched, QEvent* event) {
    if (m_atividade && ehAtividade(event, m_avisos))
        m_atividade();
    return QObject::eventFilter(watched, event);
}

}  // namespace station
