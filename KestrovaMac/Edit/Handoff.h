#pragma once
// A value that one side hands over exactly once and a coroutine awaits: the first give() counts,
// later ones are ignored. The waiter is resumed from the event loop, never inside give(), so a
// caller such as the live channel's drain is not re-entered.
#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

template <class T>
class Handoff {
public:
  Handoff() : state_(std::make_shared<State>()) {}

  // False when a value was already given.
  bool give(T value) const {
    if (state_->given) return false;
    state_->given = true;
    state_->value = std::move(value);
    if (const auto waiter = std::exchange(state_->waiter, nullptr))
      QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    return true;
  }
  bool given() const { return state_->given; }

  // The awaiter holds the state plainly: g++ 12 may destroy an awaiter temporary twice, and the
  // awaited Handoff keeps the state alive anyway.
  auto operator co_await() const {
    struct Awaiter {
      typename Handoff::State* state;
      bool await_ready() const { return state->given; }
      void await_suspend(std::coroutine_handle<> waiter) { state->waiter = waiter; }
      T await_resume() { return std::move(*state->value); }
    };
    return Awaiter{state_.get()};
  }

private:
  struct State {
    bool given = false;
    std::optional<T> value;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<State> state_;
};
