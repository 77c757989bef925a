#pragma once
// The answers of the core's documents: the colouring tokens of SQL text, the OpenAPI document and
// the exporter's finished file, and the pace at which the bridge asks the exporter.
#include "CoreRecords.h"

#include <QList>

#include <chrono>

namespace CoreRecord {

struct OpenApi {
  QString text; // JSON or YAML, as asked
  std::int64_t resources = 0;
  std::int64_t operations = 0;

  static OpenApi decode(const nlohmann::json& json);
  bool operator==(const OpenApi&) const = default;
};

// Built from the exporter's last answer key by key, never failing: a value of another type counts
// as missing.
struct Exported {
  QString name; // the suggested file name; "Kestrova." and the kind when the answer has none
  std::optional<QString> text;
  std::optional<double> width;
  std::optional<double> height;

  static Exported of(const nlohmann::json& answer, const QString& kind);
  bool operator==(const Exported&) const = default;
};

// SQL text with its colouring triples (start, length, kind in UTF-16 units of the text).
struct ColouredSql {
  QString text;
  QList<qint32> tokens;
};

// Consecutive 32-bit integers in the machine's byte order; a remainder of one to three bytes is
// dropped.
QList<qint32> int32s(const QByteArray& bytes);

} // namespace CoreRecord

// How often the bridge asks a running export for its result, and how many times at most.
struct ExportPace {
  std::chrono::milliseconds interval{20};
  int polls = 30000;
};
