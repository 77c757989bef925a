// New projects made by the server, new diagrams, and the core's import queries for the sheets.
#include "Window/AppModel.h"
#include "Window/OpenBusy.h"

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

QCoro::Task<std::optional<AppModel::MadeProject>> AppModel::makeProject(QString name, int database, QString model,
                                                                       QString diagram) {
  const auto client = account_.client();
  if (!client) {
    setError(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    co_return std::nullopt;
  }
  QPointer<AppModel> self(this);
  std::optional<QString> made;
  try {
    nlohmann::json request = {{"name", name.toStdString()}, {"database", database}, {"model", model.toStdString()},
                              {"diagram", diagram.toStdString()}};
    const nlohmann::json answer = co_await client->call(QStringLiteral("POST"), QStringLiteral("/projects/new"), std::move(request));
    if (!answer.is_object() || !answer.contains("projectId") || !answer["projectId"].is_string())
      throw ServerError::badAnswer(0);
    made = QString::fromStdString(answer["projectId"].get<std::string>());
    if (answer.contains("name") && answer["name"].is_string()) name = QString::fromStdString(answer["name"].get<std::string>());
    // The server makes it as a working copy; it is the member's project from the start, with
    // every edit stored, listed and shared like any other.
    co_await client->keep(*made, name);
    if (account_.refreshLists && self) co_await account_.refreshLists(*this);
    co_return MadeProject{*made, name};
  } catch (...) {
    if (made) {
      // A working copy nobody will open: it goes.
      [](std::shared_ptr<KestrovaClient> client, QString id) -> QCoro::Task<void> {
        try {
          co_await client->deleteProject(id);
        } catch (...) {
        }
      }(client, *made);
    }
    if (self) setError(L(QStringLiteral("새 프로젝트를 만들지 못했습니다: {0}"), words(std::current_exception())));
  }
  co_return std::nullopt;
}

QCoro::Task<void> AppModel::newProject(QString name, int database, QString model, QString diagram) {
  if (!account_.client()) {
    setError(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    co_return;
  }
  QPointer<AppModel> self(this);
  if (!co_await mayReplace() || !self) co_return;
  std::optional<MadeProject> made;
  {
    const OpenBusy busy(*this);
    made = co_await makeProject(std::move(name), database, std::move(model), std::move(diagram));
  }
  if (!self || !made) co_return;
  // Opened as every server project is: its revision, the owner's rights, its live channel and its
  // place in the recent list.
  const std::int64_t ticket = opening + 1; // the download's
  co_await download(made->id, made->name);
  if (!self || !newest(ticket)) co_return;
  if (!opened_ || opened_->id != made->id) {
    // Made but never shown: nobody asked for an empty project of that name.
    if (const auto client = account_.client()) {
      [](std::shared_ptr<KestrovaClient> client, QString id) -> QCoro::Task<void> {
        try {
          co_await client->deleteProject(id);
        } catch (...) {
        }
      }(client, made->id);
    }
    forget(made->id);
    setError(L(QStringLiteral("새 프로젝트를 만들지 못했습니다: {0}"), error_.value_or(L(QStringLiteral("처리하지 못했습니다.")))));
    if (account_.refreshLists) co_await account_.refreshLists(*this);
    co_return;
  }
  setSelection(made->id);
  setEditing(canEdit());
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
