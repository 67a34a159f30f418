#pragma once

// Every slot, timer and event handler of the screens enters through the guard: the
// silent stop ends the handler quietly, any other error goes to the error handler
// (the error dialog once the library is connected). No exception reaches Qt's loop.

#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// Runs f. Returns true when f ran to its end, false when it stopped (silently or
// with an error that was handed on).
bool guarded(QObject* sender, const std::function<void()>& f);

// Hands an error caught elsewhere to the error handler, as the guard would.
void reportError(QObject* sender, const std::exception& e);

namespace detail {

template <typename Fn>
struct GuardedFunctor {
    QPointer<QObject> sender;
    Fn fn;
    template <typename... A>
        requires std::invocable<Fn&, A...>
    void operator()(A&&... args) {
        guarded(sender.data(), [&] { std::invoke(fn, std::forward<A>(args)...); });
    }
};

template <typename Receiver, typename Method>
struct GuardedMethod {
    QPointer<QObject> sender;
    Receiver* receiver;
    Method method;
    template <typename... A>
        requires std::invocable<Method, Receiver*, A...>
    void operator()(A&&... args) {
        guarded(sender.data(), [&] { std::invoke(method, receiver, std::forward<A>(args)...); });
    }
};

}  // namespace detail

// connect() through the guard. `slot` is a callable or a member function of
// `receiver`; it may take fewer arguments than the signal carries.
//   ui::connectGuarded(B_Ok, &QAbstractButton::clicked, this, &TMyForm::B_OkClick);
//   ui::connectGuarded(timer, &QTimer::timeout, this, [this] { poll(); });
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        return QObject::connect(sender, signal, receiver,
                                detail::GuardedMethod<Receiver, Slot>{sender, receiver, slot}, type);
    } else {
        return QObject::connect(sender, signal, receiver,
                                detail::GuardedFunctor<Slot>{sender, std::move(slot)}, type);
    }
}

}  // namespace ui
