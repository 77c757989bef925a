#pragma once
// Server records read loosely: a key that is missing or of another type counts as absent.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

inline std::optional<QString> looseText(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}
