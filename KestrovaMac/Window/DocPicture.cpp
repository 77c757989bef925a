/*
 * Fetches the drawing of a piece of mermaid code by asking the engine again while it answers
 * "wait". of() wraps one request as a callable, ask() repeats it with pauses, and read() sorts
 * each answer. A failed ask or a scene that does not decode ends as an empty result, not as an
 * exception.
 */
#include "Window/DocPicture.h"

#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include <QCoro/QCoroTimer>
#include <QStringDecoder>

namespace DocPicture {

Answer read(const QByteArray& answer) {
  const QByteArray head = answer.left(8);
  // Stateless makes a character cut off at the eighth byte an error at once, instead of holding it
  // for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(head);
  if (utf8.hasError()) return Answer::none;
  if (text == QLatin1String("none")) return Answer::none;
  if (text == QLatin1String("wait")) return Answer::wait;
  return Answer::scene;
}

QCoro::Task<std::optional<QByteArray>> ask(std::function<QCoro::Task<std::optional<QByteArray>>()> once,
                                           std::chrono::milliseconds between, int most) {
  for (int asked = 1; asked <= most; ++asked) {
    // Tasks are named, never temporaries of a co_await: g++ 12 destroys those twice.
    std::optional<QByteArray> answer;
    try {
      auto asking = once();
      answer = co_await asking;
    } catch (...) {
      co_return std::nullopt;
    }
    if (!answer) co_return std::nullopt;
    switch (read(*answer)) {
    case Answer::none: co_return std::nullopt;
    case Answer::scene: co_return answer;
    case Answer::wait: break;
    }
    // No pause follows the last ask: 150 asks at 20 ms have 149 pauses, about 3 seconds besides
    // the asks themselves.
    if (asked == most) break;
    auto sleeping = QCoro::sleepFor(between);
    co_await sleeping;
  }
  co_return std::nullopt;
}

QCoro::Task<std::shared_ptr<const PreparedScene>> of(AppModel& model, QString code, bool dark) {
  // The engine is held, never the model: the window may go while the core draws.
  const auto engine = model.engine();
  if (!engine) co_return std::shared_ptr<const PreparedScene>();
  std::function<QCoro::Task<std::optional<QByteArray>>()> once = [engine, code, dark]() {
    return engine->group(QStringLiteral("docs"), QStringLiteral("picture"), {code, dark});
  };
  auto asking = ask(std::move(once));
  const auto answer = co_await asking;
  if (!answer) co_return std::shared_ptr<const PreparedScene>();
  try {
    co_return std::make_shared<const PreparedScene>(PreparedScene::fromJson(*answer));
  } catch (...) {
    co_return std::shared_ptr<const PreparedScene>();
  }
}

} // namespace DocPicture
