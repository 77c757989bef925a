// Find in the model, parameter text through the core, the theme switch and error words.
#include "Window/AppModel.h"

#include "Window/WindowError.h"
#include "Window/WindowRules.h"

QCoro::Task<void> AppModel::runFind() {
  if (!engine_ || !opened_) co_return;
  QPointer<AppModel> self(this);
  const QString query = findQuery_;
  const auto engine = engine_;
  std::optional<CoreEngine::Found> answer;
  try {
    answer = co_await engine->find(query);
  } catch (...) {
  }
  // An answer for a text the user has since changed is dropped.
  if (!self || findQuery_ != query) co_return;
  setFound(std::move(answer));
}

QCoro::Task<std::optional<JSONValue::Array>> AppModel::parsedParameters(QString op, QString first, QString second) {
  if (!engine_) co_return std::nullopt;
  const auto engine = engine_;
  try {
    CoreArgs args{CoreArg(first), CoreArg(second)}; // named: g++ 12 mishandles such lists inside co_await
    const auto text = co_await engine->group(QStringLiteral("forms"), op, std::move(args));
    if (!text) co_return std::nullopt;
    const auto parsed = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!parsed.is_array()) co_return std::nullopt;
    co_return *JSONValue::decode(parsed).array();
  } catch (...) {
  }
  co_return std::nullopt;
}

void AppModel::cycleTheme() { account_.setTheme(WindowRules::nextTheme(account_.theme())); }

std::optional<QString> AppModel::colorScheme() const { return WindowRules::colorScheme(account_.theme()); }

QString AppModel::words(std::exception_ptr error) { return WindowErrors::describe(error); }
