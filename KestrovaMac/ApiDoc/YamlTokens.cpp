/*
 * Turns the core's JSON answer into a flat list of 32-bit integers, giving an empty list when the
 * answer is missing, malformed or not an array.
 */
#include "ApiDoc/YamlTokens.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace YamlTokens {

QList<qint32> decode(const std::optional<QByteArray>& answer) {
  if (!answer) return {};
  const auto top = nlohmann::json::parse(answer->constData(), answer->constData() + answer->size(), nullptr, false);
  if (top.is_discarded() || !top.is_array()) return {};
  QList<qint32> out;
  out.reserve(qsizetype(top.size()));
  for (const auto& e : top) {
    // Non-negative integers parse as unsigned and are tested first, because is_number_integer
    // holds for them too; an entry of 2147483648 empties the whole result.
    if (e.is_number_unsigned()) {
      if (e.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint32>::max())) return {};
      out.append(qint32(e.get<std::uint64_t>()));
    } else if (e.is_number_integer()) {
      const auto n = e.get<std::int64_t>();
      if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) return {};
      out.append(qint32(n));
    } else {
      return {};
    }
  }
  return out;
}

} // namespace YamlTokens
