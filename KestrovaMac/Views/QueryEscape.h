#pragma once
// The one way a caller's value goes into a server address: a query value or a single path
// segment, percent-encoded as UTF-8 with only the unreserved characters of RFC 3986 left as they
// are, so that a value never adds a "/", "?", "&" or "=" of its own.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A string encoded; anything that is not a string (absent, a number, ...) gives "".
QString esc(const nlohmann::json& value);
QString esc(const std::optional<QString>& value);

// A path segment: none for a value that would encode to nothing, which would make an address
// with "//" in it that names another resource.
std::optional<QString> escSegment(const nlohmann::json& value);
