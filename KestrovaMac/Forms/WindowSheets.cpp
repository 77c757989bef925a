/*
 * Turns requests from the window into core calls and publishes the answers through the model's
 * setters, so a sheet changes when the model's state changes. Opening a specification tries a
 * foreign key first and a table second; refreshing asks again for the table already shown. SQL
 * generation takes two steps: the picked ids are first resolved to tables and stored as a request,
 * then the tables and options are sent to produce the result, which goes back to the caller
 * instead of into the model.
 */
#include "Forms/WindowSheets.h"

#include "Bridge/JSONWriter.h"
#include "Window/AppModel.h"
#include "Window/WindowError.h"

#include "KestrovaServer/Words.h"

#include <QUuid>

// The model (and with it this part) may go at any await: after one, only `self` is touched.

WindowSheets::WindowSheets(AppModel& model) : model_(model) {}

// The id may belong to a foreign key or a table, and the caller doesn't say which. An empty
// foreign-key answer is therefore no error, only the cue to ask for a table.
QCoro::Task<void> WindowSheets::openSpec(QString id) {
  QPointer<AppModel> self(&model_);
  if (!self->engine()) co_return;
  // Both are copies, since they are used again after an await, when the model may be gone.
  const auto engine = self->engine();
  const auto diagram = self->diagramId();
  std::optional<CoreEngine::FkSpec> fk;
  try {
    fk = co_await engine->fkSpec(diagram, id);
  } catch (...) {
    if (self) self->setError(WindowErrors::describe(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  if (fk) {
    self->setFkSpec(std::move(fk));
    co_return;
  }
  std::optional<QByteArray> answer;
  try {
    CoreArgs callArgs{diagram ? CoreArg(*diagram) : CoreArg(std::nullopt), id};
    answer = co_await engine->group(QStringLiteral("forms"), QStringLiteral("tableSpec"), std::move(callArgs));
  } catch (...) {
    if (self) self->setError(WindowErrors::describe(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  const QString noSpec = L(QStringLiteral("명세가 없는 요소입니다"));
  if (!answer) {
    self->setError(noSpec);
    co_return;
  }
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(answer->constData(), answer->constData() + answer->size());
  } catch (const std::exception& e) {
    self->setError(QString::fromUtf8(e.what()));
    co_return;
  }
  // From here the sheet can rely on an object with a text id; the object() result dereferenced at
  // the end depends on this check.
  if (!json.is_object() || !json.contains("id") || !json["id"].is_string()) {
    self->setError(noSpec);
    co_return;
  }
  const QString table = QString::fromStdString(json["id"].get<std::string>());
  // The table is inspected before the sheet's data is set, so that the inspection has finished by
  // the time the specification appears. The id comes from the answer, not from the argument.
  self->setInspectedNode(table);
  auto inspecting = self->commandHooks.inspect ? self->commandHooks.inspect() : self->inspect();
  co_await inspecting;
  if (!self) co_return;
  self->setTableSpecTab(0);
  const JSONValue decoded = JSONValue::decode(json);
  self->setTableSpec(AppModel::TableSpec{table, *decoded.object()});
}

QCoro::Task<void> WindowSheets::refreshTableSpec() {
  QPointer<AppModel> self(&model_);
  if (!self->tableSpec() || !self->engine()) co_return;
  // A copy, because it is compared after the await with the table the sheet then shows.
  const QString table = self->tableSpec()->id;
  const auto& diagram = self->diagramId();
  CoreArgs callArgs{diagram ? CoreArg(*diagram) : CoreArg(std::nullopt), table};
  auto reading = self->formObject(QStringLiteral("forms"), QStringLiteral("tableSpec"), std::move(callArgs));
  const auto data = co_await reading;
  // The window may have closed, or the sheet moved to another table, while the core answered.
  if (!self || !self->tableSpec() || self->tableSpec()->id != table) co_return;
  // Without data the sheet keeps the specification it has.
  if (data) self->setTableSpec(AppModel::TableSpec{table, *data});
}

QCoro::Task<void> WindowSheets::generateSqlFor(QStringList ids) {
  QPointer<AppModel> self(&model_);
  const QString none = L(QStringLiteral("고른 테이블이 없습니다"));
  if (!self->engine() || !self->diagramId()) {
    self->setError(none);
    co_return;
  }
  const auto engine = self->engine();
  QStringList tables;
  try {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& id : ids) list.push_back(id.toStdString());
    CoreArgs callArgs{*self->diagramId(), QString::fromUtf8(JSONWriter::write(list))};
    const auto answer = co_await engine->group(QStringLiteral("clipboard"), QStringLiteral("tables"), std::move(callArgs));
    if (answer) {
      const auto json = nlohmann::json::parse(answer->constData(), answer->constData() + answer->size());
      if (json.is_array())
        for (const auto& t : json) {
          // One entry that is not text discards the whole list, so a partial selection never
          // reaches the sheet; it ends in the same message as an empty answer or a failed call.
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
    self->setError(none);
    co_return;
  }
  // The fresh id makes two requests for the same tables differ.
  self->setGenerateRequest(AppModel::GenerateRequest{QUuid::createUuid(), tables});
}

QCoro::Task<std::optional<JSONValue::Object>> WindowSheets::generateSql(QStringList tables,
                                                                       std::optional<JSONValue::Object> options) {
  QPointer<AppModel> self(&model_);
  if (!self->engine()) co_return std::nullopt;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& t : tables) list.push_back(t.toStdString());
  QString tablesText;
  try {
    tablesText = QString::fromUtf8(JSONWriter::write(list));
  } catch (...) {
    co_return std::nullopt;
  }
  CoreArg optionsArg(std::nullopt);
  // Options that are absent or can't be written go to the core as an empty argument; a table list
  // that can't be written ends the call without a result.
  if (options) {
    try {
      optionsArg = CoreArg(QString::fromUtf8(JSONWriter::write(JSONValue(*options).any())));
    } catch (...) {
    }
  }
  CoreArgs args{tablesText, optionsArg};
  co_return co_await self->formObject(QStringLiteral("forms"), QStringLiteral("generate"), std::move(args));
}
