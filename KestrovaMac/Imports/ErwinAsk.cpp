/*
 * Turns the core's JSON answer about a read ERwin file into the counts and texts the import sheet
 * shows, replacing what is missing or unusable by 0 or nothing instead of throwing.
 */
#include "Imports/ErwinAsk.h"

#include <cmath>
#include <limits>

namespace {

// A float counts when it is whole: 12.0 gives 12, while 12.5, -3 and a number above the int range
// give 0.
int count(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object() || !answer.contains(key)) return 0;
  const nlohmann::json& v = answer[key];
  if (v.is_number_integer()) {
    const auto n = v.get<long long>();
    return n < 0 || n > std::numeric_limits<int>::max() ? 0 : static_cast<int>(n);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The range test stands before the cast, since converting a double that does not fit an int is
    // undefined.
    return std::isfinite(d) && d >= 0 && d <= std::numeric_limits<int>::max() && std::floor(d) == d ? static_cast<int>(d) : 0;
  }
  return 0;
}

} // namespace

ErwinAsk::ErwinAsk(QString name, const nlohmann::json& answer) : id(QUuid::createUuid()), fileName(std::move(name)) {
  if (answer.is_object() && answer.contains("made") && answer["made"].is_string())
    made = QString::fromStdString(answer["made"].get<std::string>());
  tables = count(answer, "tables");
  columns = count(answer, "columns");
  foreignKeys = count(answer, "foreignKeys");
  generalizations = count(answer, "generalizations");
  if (answer.is_object() && answer.contains("areas") && answer["areas"].is_array())
    for (const auto& a : answer["areas"])
      if (a.is_string()) areas << QString::fromStdString(a.get<std::string>());
  renamed = count(answer, "renamed");
  skipped = count(answer, "skipped");
  hiddenColumns = count(answer, "hiddenColumns");
  lineOnly = count(answer, "lineOnly");
  udpTables = count(answer, "udpTables");
}
