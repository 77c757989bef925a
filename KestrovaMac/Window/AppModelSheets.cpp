// The data of the specification sheets and the SQL generation sheet, asked of the core.
#include "Window/AppModel.h"

#include "Bridge/JSONWriter.h"
#include "Window/WindowError.h"

#include "KestrovaServer/Words.h"

// Fetches sheet data from the core and puts it in the window's state. openSpec tries fkSpec first
// and falls back to a table's specification, which refreshTableSpec later reads again for the same
// table. SQL takes two steps: generateSqlFor turns picked ids into tables and posts a request, and
// generateSql asks the core for the result with the chosen options. Where members are used after
// an await, a QPointer is tested first, as the window may be gone.
QCoro::Task<void> AppModel::openSpec(QString id) {
  if (!engine_) co_return;
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  const auto diagram = diagramId_;
  std::optional<CoreEngine::FkSpec> fk;
  try {
    fk = co_await engine->fkSpec(diagram, id);
  } catch (...) {
    if (self) setError(WindowErrors::describe(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  if (fk) {
    setFkSpec(std::move(fk));
    co_return;
  }
  std::optional<QByteArray> answer;
  try {
    // A missing diagram is sent as a null argument, so the core still gets two arguments in the
    // same places.
    CoreArgs callArgs{diagram ? CoreArg(*diagram) : CoreArg(std::nullopt), id};
    answer = co_await engine->group(QStringLiteral("forms"), QStringLiteral("tableSpec"), std::move(callArgs));
  } catch (...) {
    if (self) setError(WindowErrors::describe(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  const QString noSpec = L(QStringLiteral("명세가 없는 요소입니다"));
  if (!answer) {
    setError(noSpec);
    co_return;
  }
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(answer->constData(), answer->constData() + answer->size());
  } catch (const std::exception& e) {
    setError(QString::fromUtf8(e.what()));
    co_return;
  }
  // The id is required because it becomes the inspected node and the key that refreshTableSpec
  // compares. It is taken from the answer, as it may differ from the id asked for.
  if (!json.is_object() || !json.contains("id") || !json["id"].is_string()) {
    setError(noSpec);
    co_return;
  }
  const QString table = QString::fromStdString(json["id"].get<std::string>());
  setInspectedNode(table);
  // Named before the await for the same g++ 12 reason as in readyEngine.
  auto inspecting = commandHooks.inspect ? commandHooks.inspect() : inspect();
  co_await inspecting;
  if (!self) co_return;
  setTableSpecTab(0);
  const JSONValue decoded = JSONValue::decode(json);
  // Dereferencing object() relies on the is_object test above.
  setTableSpec(TableSpec{table, *decoded.object()});
}

QCoro::Task<void> AppModel::refreshTableSpec() {
  if (!tableSpec_ || !engine_) co_return;
  QPointer<AppModel> self(this);
  const QString table = tableSpec_->id;
  CoreArgs callArgs{diagramId_ ? CoreArg(*diagramId_) : CoreArg(std::nullopt), table};
  auto reading = formObject(QStringLiteral("forms"), QStringLiteral("tableSpec"), std::move(callArgs));
  const auto data = co_await reading;
  // The window may have closed, or the sheet moved to another table, while the core answered.
  if (!self || !self->tableSpec_ || self->tableSpec_->id != table) co_return;
  // With no data the sheet keeps what it already shows.
  if (data) setTableSpec(TableSpec{table, *data});
}

QCoro::Task<void> AppModel::generateSqlFor(QStringList ids) {
  const QString none = L(QStringLiteral("고른 테이블이 없습니다"));
  if (!engine_ || !diagramId_) {
    setError(none);
    co_return;
  }
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  QStringList tables;
  // A failure in writing the ids, in the core or in parsing ends with an empty list, and so with
  // the same message as a selection without tables.
  try {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : ids) list.push_back(id.toStdString());
    CoreArgs callArgs{*diagramId_, QString::fromUtf8(JSONWriter::write(list))};
    const auto answer = co_await engine->group(QStringLiteral("clipboard"), QStringLiteral("tables"), std::move(callArgs));
    if (answer) {
      const auto json = nlohmann::json::parse(answer->constData(), answer->constData() + answer->size());
      if (json.is_array())
        for (const auto& t : json) {
          // One entry that is not text voids the answer: ["t1", 5] yields no tables, not just t1.
          if (!t.is_string()) {
            tables.clear();
            break;
          }
          tables.append(QString::fromStdString(t.get<std::string>()));
        }
    }
  } catch (...) {
    tables.clear();
  }
  if (!self) co_return;
  if (tables.isEmpty()) {
    setError(none);
    co_return;
  }
  // The fresh id makes each request differ from the last, even when the same tables are picked
  // again.
  setGenerateRequest(GenerateRequest{QUuid::createUuid(), tables});
}

QCoro::Task<std::optional<JSONValue::Object>> AppModel::generateSql(QStringList tables,
                                                                   std::optional<JSONValue::Object> options) {
  if (!engine_) co_return std::nullopt;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& t : tables) list.push_back(t.toStdString());
  QString tablesText;
  try {
    tablesText = QString::fromUtf8(JSONWriter::write(list));
  } catch (...) {
    co_return std::nullopt;
  }
  // Stays null when no options are given or they can't be written as JSON; the generate call is
  // made either way. A table list that can't be written ends the call instead.
  CoreArg optionsArg(std::nullopt);
  if (options) {
    try {
      optionsArg = CoreArg(QString::fromUtf8(JSONWriter::write(JSONValue(*options).any())));
    } catch (...) {
    }
  }
  CoreArgs args{tablesText, optionsArg};
  co_return co_await formObject(QStringLiteral("forms"), QStringLiteral("generate"), std::move(args));
}
