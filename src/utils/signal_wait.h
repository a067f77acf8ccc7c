#pragma once

#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

namespace videos {

// Awaits the first emission of `signal` whose arguments `accept` takes, and gives those
// arguments as a tuple. The coroutine resumes from the event loop, never inside the emit.
//
// QCoro's own signal awaiter is unsafe for signals that fire more than once: its queued
// slot keeps a pointer to the awaiter, so a second emission queued in the same turn runs on
// freed memory, and a loop that awaits again after a rejected emission misses emissions
// already queued. Here the slot holds shared state that outlives the awaiter, and one
// connection sees every emission until one is accepted.
template <typename Object, typename... Args, typename Accept>
auto waitForSignal(Object *object, void (Object::*signal)(Args...), Accept accept)
{
    using Result = std::tuple<std::decay_t<Args>...>;
    struct State
    {
        std::optional<Result> result;
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;
        bool over = false;
    };
    struct Awaiter
    {
        QPointer<Object> object;
        void (Object::*signal)(Args...);
        Accept accept;
        std::shared_ptr<State> state = std::make_shared<State>();

        Awaiter(Object *o, void (Object::*s)(Args...), Accept a)
            : object(o), signal(s), accept(std::move(a))
        {
        }
        Awaiter(Awaiter &&) = default;
        ~Awaiter()
        {
            // The awaiting coroutine is gone: a late emission must not resume it.
            if (state) {
                state->over = true;
                QObject::disconnect(state->connection);
            }
        }

        bool await_ready() const noexcept { return object.isNull(); }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            state->waiter = waiter;
            state->connection = QObject::connect(
                object.data(), signal, object.data(),
                [state = state, accept = accept](const std::decay_t<Args> &...args) {
                    if (state->over || !accept(args...)) {
                        return;
                    }
                    state->over = true;
                    QObject::disconnect(state->connection);
                    state->result.emplace(args...);
                    state->waiter.resume();
                },
                Qt::QueuedConnection);
        }
        // Empty when the object was already gone.
        std::optional<Result> await_resume() { return std::move(state->result); }
    };
    return Awaiter(object, signal, std::move(accept));
}

} // namespace videos
