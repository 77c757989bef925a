/*
 * Sends a file's bytes to the core's `erwinRead` and hands back the JSON object it answers.
 */
#include "Bridge/CoreErwin.h"

namespace {

nlohmann::json objectOf(const std::optional<QByteArray>& text) {
  // Parsing is told not to throw, so malformed text and a missing answer both reach the object
  // check below.
  nlohmann::json answer = text ? nlohmann::json::parse(text->toStdString(), nullptr, false) : nlohmann::json();
  if (!answer.is_object()) throw CoreEngine::Failure::script(QStringLiteral("erwinRead"));
  return answer;
}

} // namespace

namespace CoreErwin {

QCoro::Task<nlohmann::json> read(std::shared_ptr<CoreEngine> engine, QByteArray bytes) {
  CoreArgs args;
  args.emplace_back(std::move(bytes));
  const auto text = co_await engine->groupOnFile(QStringLiteral("imports"), QStringLiteral("erwinRead"), std::move(args));
  co_return objectOf(text);
}

} // namespace CoreErwin
