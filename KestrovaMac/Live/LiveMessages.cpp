/*
 * Turns JSON messages of the live socket into typed values and builds the presence message sent
 * back. The readers check a value's type before converting it, so a mistyped optional field
 * becomes a default instead of an exception. A change is rejected only for its revision and a peer
 * only for its id, since both are useless without them.
 */
#include "Live/LiveMessages.h"

std::optional<QString> liveString(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Only JSON integers count: 7 is read, while 7.0 and "7" give nothing.
std::optional<std::int64_t> liveInteger(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

namespace {

QStringList strings(const nlohmann::json& object, const char* key) {
  QStringList list;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return list;
  // Items that are not strings are left out and the rest keep their order: ["a", 3, "b"] gives a,
  // b.
  for (const auto& item : *it)
    if (item.is_string()) list.push_back(QString::fromStdString(item.get<std::string>()));
  return list;
}

// Both coordinates must be numbers, whole or fractional; {"x": 4} alone gives no point rather than
// one with a made-up y.
std::optional<QPointF> point(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return std::nullopt;
  const auto x = it->find("x");
  const auto y = it->find("y");
  if (x == it->end() || y == it->end() || !x->is_number() || !y->is_number()) return std::nullopt;
  return QPointF(x->get<double>(), y->get<double>());
}

bool flag(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

std::optional<LiveChange> LiveChange::parse(const nlohmann::json& object) {
  const auto revision = liveInteger(object, "revision");
  if (!revision) return std::nullopt;
  LiveChange change;
  change.revision = *revision;
  change.by = liveString(object, "by").value_or(QString());
  change.name = liveString(object, "name");
  change.client = liveString(object, "client");
  change.label = liveString(object, "label");
  // Without the key, rows keeps its default empty array.
  if (const auto rows = object.find("rows"); rows != object.end()) change.rows = *rows;
  return change;
}

std::optional<LivePeer> LivePeer::parse(const nlohmann::json& object) {
  const auto id = liveString(object, "id");
  if (!id) return std::nullopt;
  LivePeer peer;
  peer.id = *id;
  peer.memberId = liveString(object, "memberId").value_or(QString());
  peer.name = liveString(object, "name").value_or(QString());
  peer.color = liveString(object, "color").value_or(QStringLiteral("#888888"));
  peer.takePresence(object);
  return peer;
}

// Replaces all four fields at once, so a field absent from the message is cleared: without
// "cursor", the peer's earlier cursor disappears.
void LivePeer::takePresence(const nlohmann::json& message) {
  diagramId = liveString(message, "diagramId");
  selection = strings(message, "selection");
  cursor = point(message, "cursor");
  editing = flag(message, "editing");
}

nlohmann::json presenceMessage(const std::optional<QString>& diagramId, const QStringList& selection,
                               const std::optional<QPointF>& cursor) {
  nlohmann::json ids = nlohmann::json::array();
  // With 250 selected ids the first 200 are sent; an empty selection gives an empty array, not
  // null.
  for (qsizetype i = 0; i < selection.size() && i < maxPresenceSelection; ++i) ids.push_back(selection[i].toStdString());
  return {{"t", "presence"},
          {"diagramId", diagramId ? nlohmann::json(diagramId->toStdString()) : nlohmann::json(nullptr)},
          {"selection", std::move(ids)},
          {"editing", false},
          {"cursor", cursor ? nlohmann::json{{"x", cursor->x()}, {"y", cursor->y()}} : nlohmann::json(nullptr)}};
}
