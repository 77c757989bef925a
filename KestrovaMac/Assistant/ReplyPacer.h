#pragma once
// Renders a reply that grows while the model writes it at most four times a second, however
// often reports arrive: a text that comes while one is being rendered, or too soon after the last
// start, waits for the next turn, and only the newest waiting text is rendered then.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

class ReplyPacer : public QObject, public std::enable_shared_from_this<ReplyPacer> {
  Q_OBJECT
public:
  static constexpr int gapMs = 250; // between the starts of two renderings
  using Render = std::function<QCoro::Task<void>(QString text)>;

  static std::shared_ptr<ReplyPacer> make(Render render);
  void offer(const QString& text);
  int rendered() const { return rendered_; }

private:
  explicit ReplyPacer(Render render) : render_(std::move(render)) {}
  void schedule();
  static QCoro::Task<void> run(std::shared_ptr<ReplyPacer> self);

  Render render_;
  QString waiting_;
  QString last_;
  bool running_ = false;
  bool scheduled_ = false;
  int rendered_ = 0;
  QElapsedTimer started_;
};
