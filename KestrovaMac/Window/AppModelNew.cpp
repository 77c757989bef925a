// New projects made by the server, new diagrams, and the core's import queries for the sheets.
#include "Window/AppModel.h"

#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

namespace {
std::optional<JSONValue::Object> objectOf(const std::optional<QByteArray>& text) {
  if (!text) return std::nullopt;
  const auto parsed = nlohmann::json::parse(text->toStdString(), nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  const JSONValue value = JSONValue::decode(parsed);
  return *value.object();
}
} // namespace

QCoro::Task<void> AppModel::newProject(QString name, int database, QString model, QString diagram) {
  const auto client = account_.client();
  if (!client) {
    setError(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    co_return;
  }
  QPointer<AppModel> self(this);
  if (!co_await mayReplace() || !self) co_return;
  // A new project replaces what the window holds, as every open does.
  const std::int64_t ticket = ++opening;
  const OpenBusy busy(*this);
  std::optional<QString> made;
  std::exception_ptr failure;
  bool took = false;
  try {
    nlohmann::json request = {{"name", name.toStdString()}, {"database", database}, {"model", model.toStdString()},
                              {"diagram", diagram.toStdString()}};
    const nlohmann::json answer = co_await client->call(QStringLiteral("POST"), QStringLiteral("/projects/new"), std::move(request));
    if (!answer.is_object() || !answer.contains("projectId") || !answer["projectId"].is_string())
      throw ServerError::badAnswer(0);
    made = QString::fromStdString(answer["projectId"].get<std::string>());
    if (answer.contains("name") && answer["name"].is_string()) name = QString::fromStdString(answer["name"].get<std::string>());
    const ProjectFile file = co_await client->projectFile(*made);
    if (!self) co_return;
    if (newest(ticket)) {
      took = co_await read(file.bytes(), WindowRules::newProjectId(name), name, std::nullopt, {}, ticket);
      if (took && self) scratch = WorkingCopy{*made, file.revision()};
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A project the server made but the window could not take would be reachable by nobody: it goes.
  if (made && !took) {
    [](std::shared_ptr<KestrovaClient> client, QString id) -> QCoro::Task<void> {
      try {
        co_await client->deleteProject(id);
      } catch (...) {
      }
    }(client, *made);
  }
  if (!self || !newest(ticket)) co_return;
  if (failure) setError(L(QStringLiteral("새 프로젝트를 만들지 못했습니다: {0}"), words(failure)));
  else if (took) setEditing(canEdit());
}

QCoro::Task<std::optional<JSONValue::Object>> AppModel::newDiagramInfo() {
  if (!engine_) co_return std::nullopt;
  const auto engine = engine_;
  try {
    CoreArgs args{CoreArg(diagramId_)}; // named: g++ 12 mishandles such lists inside co_await
    co_return objectOf(co_await engine->group(QStringLiteral("imports"), QStringLiteral("newDiagram"), std::move(args)));
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<bool> AppModel::newDiagram(JSONValue::Object description) {
  QPointer<AppModel> self(this);
  CoreEngine::EditArgs args{JSONValue(std::move(description)).any()};
  // As every sheet's edit: a window in view mode that may edit switches to edit mode for it.
  const auto applied = co_await runForDialog(QStringLiteral("addDiagram"), std::move(args));
  if (!self || !applied || !applied->rest) co_return false;
  const auto* rest = applied->rest->object();
  if (!rest) co_return false;
  const auto it = rest->find(QStringLiteral("diagramId"));
  if (it == rest->end() || !it->second.string()) co_return false;
  setDiagramId(*it->second.string());
  setSelectedShape(std::nullopt);
  setInspectedNode(std::nullopt);
  co_return true;
}

QCoro::Task<std::optional<JSONValue::Object>> AppModel::readImport(QString function, QString text) {
  if (!engine_) co_return std::nullopt;
  const auto engine = engine_;
  try {
    CoreArgs args{CoreArg(text)};
    co_return objectOf(co_await engine->group(QStringLiteral("imports"), function, std::move(args)));
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<JSONValue::Object>> AppModel::projectDatabases() {
  if (!engine_) co_return std::nullopt;
  const auto engine = engine_;
  try {
    co_return objectOf(co_await engine->group(QStringLiteral("imports"), QStringLiteral("databases")));
  } catch (...) {
  }
  co_return std::nullopt;
}
