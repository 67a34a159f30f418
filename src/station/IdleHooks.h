#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QSet>

#include <functional>

namespace station {

// Application-wide hooks for idle time: `ociosa` runs whenever the event loop of the
// user-interface thread is about to wait for events (nothing left to do), `atividade`
// whenever the operator acts: a key press, a left or right mouse press, a touch, a
// shortcut or menu accelerator, or one of the notices the station posts when work
// begins. Timers, paints and mouse moves never count. Removed when destroyed.
class IdleHooks : public QObject {
public:
    IdleHooks(std::function<void()> ociosa, std::function<void()> atividade, QObject* parent = nullptr);
    ~IdleHooks() override;

    void instala();
    void remove();
    bool instalado() const { return m_instalado; }
    // An event type (e.g. a custom notice) that counts as the operator's activity.
    void contaComoAtividade(QEvent::Type tipo) { m_avisos.insert(int(tipo)); }

    static bool ehAtividade(const QEvent* event, const QSet<int>& avisos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_ociosa;
    std::function<void()> m_atividade;
    QSet<int> m_avisos;
    QMetaObject::Connection m_espera;
    bool m_instalado = false;
};

}  // namespace station
