#pragma once
// Runs a rebuild once, one event-loop turn after the first of any number of requests: views that
// redraw from several model signals rebuild once per burst of changes.
#include <QObject>
#include <QTimer>

#include <functional>

class Later {
public:
  Later(QObject* owner, std::function<void()> run) : owner_(owner), run_(std::move(run)) {}
  void operator()() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, owner_, [this] {
      pending_ = false;
      run_();
    });
  }

private:
  QObject* owner_;
  std::function<void()> run_;
  bool pending_ = false;
};
