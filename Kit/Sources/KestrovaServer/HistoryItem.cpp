/*
 * Converts a revision record to and from JSON. Decoding throws at the first field that fails, so a
 * half-filled record never reaches the caller.
 */
#include "KestrovaServer/HistoryItem.h"

#include "KestrovaServer/JsonFields.h"

using namespace JsonFields;

HistoryItem HistoryItem::fromJson(const nlohmann::json& value) {
  const auto& o = object(value, "HistoryItem");
  HistoryItem h;
  h.revision = integer(o, "revision");
  h.by = string(o, "by");
  h.byName = maybeString(o, "byName");
  h.label = maybeString(o, "label");
  h.at = string(o, "at");
  h.rows = integer(o, "rows");
  h.diagrams = strings(o, "diagrams");
  return h;
}

nlohmann::json HistoryItem::toJson() const {
  nlohmann::json o{{"revision", revision}, {"by", JsonFields::toJson(by)}, {"at", JsonFields::toJson(at)},
                   {"rows", rows},         {"diagrams", JsonFields::toJson(diagrams)}};
  // An empty optional leaves its key out; fromJson would read null the same way.
  putOptional(o, "byName", byName);
  putOptional(o, "label", label);
  return o;
}
