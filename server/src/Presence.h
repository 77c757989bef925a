#pragma once
// The presence of a member in a project as the live channel carries it: the peer object that the
// others see, and the checked fields of a client's presence message.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t presenceSelectionMost = 200;

// "#RRGGBB" for a member: the same on every connection and after every restart.
std::string memberColor(std::string_view memberId);

// The peer object of a connection with no presence yet: id, memberId, name, color, diagramId
// (null), selection ([]), cursor (null), editing (false).
nlohmann::json peerObject(std::string_view peerId, std::string_view memberId, std::string_view name);

// diagramId (string or null), selection (at most 200 strings), cursor ({x, y} numbers, or null)
// and editing (boolean) of a presence message, absent ones as null, [], null and false; none when
// any of them has another type.
std::optional<nlohmann::json> presenceFields(const nlohmann::json& message);

} // namespace server
