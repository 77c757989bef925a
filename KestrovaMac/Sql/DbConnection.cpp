/*
 * Moves connection details between three forms: the struct, the JSON map in the local settings and
 * the server's records. load() and save() both go through stored(), which reads and checks the
 * whole map. of() turns a server record into the struct, with Oracle's service name put in its own
 * member. serverConnections() fetches the records and keys them so that they match dialect ids.
 */
#include "Sql/DbConnection.h"

#include "Views/Dialects.h"
#include "Window/AppModel.h"

#include "KestrovaServer/KestrovaClient.h"

#include <QPointer>
#include <QSettings>

namespace {

const char* const storeKey = "kestrova.db.connections";
// The order must match the `values` arrays in toJson() and fromJson(), which pair names and
// members by index with a fixed count of six.
const char* const fields[] = {"host", "port", "database", "service", "schema", "user"};

// The stored map; empty when missing or when any entry does not decode.
std::map<std::string, DbConnection> stored() {
  const QByteArray bytes = QSettings().value(QLatin1String(storeKey)).toByteArray();
  // Parses without exceptions: empty or broken text gives a discarded value, which is not an
  // object and so ends as an empty map.
  const nlohmann::json json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  std::map<std::string, DbConnection> out;
  if (!json.is_object()) return out;
  for (const auto& [id, value] : json.items()) {
    const auto c = DbConnection::fromJson(value);
    if (!c) return {};
    out.emplace(id, *c);
  }
  return out;
}

QString textOf(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

nlohmann::json DbConnection::toJson() const {
  const QString* values[] = {&host, &port, &database, &service, &schema, &user};
  nlohmann::json out = nlohmann::json::object();
  for (int i = 0; i < 6; ++i) out[fields[i]] = values[i]->toStdString();
  return out;
}

std::optional<DbConnection> DbConnection::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  DbConnection c;
  QString* values[] = {&c.host, &c.port, &c.database, &c.service, &c.schema, &c.user};
  for (int i = 0; i < 6; ++i) {
    const auto it = json.find(fields[i]);
    // One missing or non-string member rejects the entry, so the struct's default host never
    // stands in for a lost one.
    if (it == json.end() || !it->is_string()) return std::nullopt;
    *values[i] = QString::fromStdString(it->get<std::string>());
  }
  return c;
}

DbConnection DbConnection::load(const QString& dialect) {
  const auto all = stored();
  const auto it = all.find(dialect.toStdString());
  DbConnection c = it != all.end() ? it->second : DbConnection{};
  if (c.port.isEmpty()) c.port = Dialects::port(dialect);
  return c;
}

void DbConnection::save(const QMap<QString, DbConnection>& connections) {
  // Reads the map again and lays the given entries over it, since the setting is written as one
  // value.
  auto all = stored();
  for (auto it = connections.begin(); it != connections.end(); ++it) all[it.key().toStdString()] = it.value();
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [id, c] : all) out[id] = c.toJson();
  try {
    QSettings().setValue(QLatin1String(storeKey), QByteArray::fromStdString(out.dump()));
  } catch (...) {
    // Text that does not encode: nothing is written.
  }
}

DbConnection DbConnection::of(const nlohmann::json& record, const QString& dialect) {
  const bool oracle = dialect == u"oracle";
  const auto optionsIt = record.find("options");
  // Options of another type count as none, so the lookups below work on an object.
  const nlohmann::json options =
      optionsIt != record.end() && optionsIt->is_object() ? *optionsIt : nlohmann::json::object();
  DbConnection c;
  c.host = textOf(record, "host");
  const auto port = record.find("port");
  // A number becomes text for the form, 5432.0 and 5432 both giving "5432". Otherwise the port
  // stays empty, and body() puts in the dialect's default.
  c.port = port != record.end() && port->is_number()
               ? (port->is_number_float() ? QString::number(port->get<double>()) : QString::number(port->get<qint64>()))
               : QString();
  c.database = oracle ? QString() : textOf(record, "database");
  const auto service = options.find("service");
  // An Oracle record without options.service gives its database as the service: "database": "ORCL"
  // shows up as service "ORCL" with an empty database.
  c.service = service != options.end() && service->is_string() ? textOf(options, "service")
                                                                : (oracle ? textOf(record, "database") : QString());
  c.schema = textOf(options, "schema");
  c.user = textOf(record, "user");
  return c;
}

bool DbConnection::hasPassword(const nlohmann::json& record) {
  const auto it = record.find("hasPassword");
  // Only a JSON true counts; 1 or "true" does not.
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// The model is used before the request only, not after the wait.
QCoro::Task<std::map<QString, nlohmann::json>> serverConnections(AppModel& model) {
  std::map<QString, nlohmann::json> out;
  const auto client = model.account().client();
  if (!client) co_return out;
  nlohmann::json data;
  try {
    data = co_await client->call(QStringLiteral("GET"), QStringLiteral("/connections"));
  } catch (...) {
    co_return out;
  }
  if (!data.is_object()) co_return out;
  const auto items = data.find("items");
  if (items == data.end() || !items->is_array()) co_return out;
  // Checks the whole list first: a single item that is not an object discards the answer, so
  // callers get no partial set.
  for (const auto& item : *items) {
    if (!item.is_object()) co_return {};
  }
  for (const auto& item : *items) {
    // body() sends the dialect id in upper case, so "POSTGRESQL" is lowered here to match
    // "postgresql".
    const QString key = textOf(item, "dbms").toLower();
    out.emplace(key, item); // the first of each dbms stays
  }
  co_return out;
}
