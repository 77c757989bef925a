#pragma once
// The messages of a project's live socket as the window reads and writes them: one received
// change, another member present, and this member's presence. A value of the wrong JSON type
// counts as absent.
#include <nlohmann/json.hpp>

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// One change as received; the channel reads only revision and client, the rest goes to the core.
struct LiveChange {
  std::int64_t revision = 0;
  QString by;
  std::optional<QString> name;
  std::optional<QString> client;
  std::optional<QString> label;
  nlohmann::json rows = nlohmann::json::array();

  // None without an integer "revision".
  static std::optional<LiveChange> parse(const nlohmann::json& object);
};

// Another member present in the project, as the channel knows it (the canvas draws its own Peer).
struct LivePeer {
  QString id;
  QString memberId;
  QString name;
  QString color = QStringLiteral("#888888");
  std::optional<QString> diagramId;
  QStringList selection;
  std::optional<QPointF> cursor;
  bool editing = false;

  // None without a string "id".
  static std::optional<LivePeer> parse(const nlohmann::json& object);
  // Takes the presence fields of a "presence" message; identity and colour stay.
  void takePresence(const nlohmann::json& message);
  bool operator==(const LivePeer&) const = default;
};

// The presence message sent for this member: the selection cut to its first maxSelection ids.
nlohmann::json presenceMessage(const std::optional<QString>& diagramId, const QStringList& selection,
                               const std::optional<QPointF>& cursor);
inline constexpr int maxPresenceSelection = 200;

// Small readers of message values that treat a wrong type as absent.
std::optional<QString> liveString(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> liveInteger(const nlohmann::json& object, const char* key);
