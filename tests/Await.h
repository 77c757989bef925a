#pragma once
// Runs a task to its end in a nested event loop and hands back its value or rethrows its
// exception (QCoro's own waitFor never returns when the task throws).
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

template <typename T>
T await(QCoro::Task<T> task) {
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
  if constexpr (std::is_void_v<T>) {
    auto runner = [&]() -> QCoro::Task<> {
      try {
        co_await task;
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
      loop.quit();
    };
    auto running = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> {
      try {
        result.emplace(co_await task);
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
      loop.quit();
    };
    auto running = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

