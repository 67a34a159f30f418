#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace station {

// Runs a function when a widget receives one kind of event, without taking the
// event from it. Owned by the widget it watches.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, QEvent::Type type, std::function<void(QEvent*)> action)
        : QObject(watched), m_type(type), m_action(std::move(action)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            m_action(event);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent*)> m_action;
};

}  // namespace station
