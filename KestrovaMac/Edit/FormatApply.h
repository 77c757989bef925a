#pragma once
// The format sheet's three parts as edit arguments: an absent part is not applied, an absent value
// inside a present part travels as null, and the core decides what null and a reset mean.
#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace FormatApply {

struct Fill {
  std::optional<QList<int>> rgb;
  std::optional<int> see;
};
struct Line {
  std::optional<QList<int>> rgb;
  std::optional<double> weight;
  std::optional<int> style;
  bool reset = false;
};
struct Font {
  std::optional<int> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<QList<int>> rgb;
  bool reset = false;
};

struct Edit {
  QString op;
  std::vector<nlohmann::json> args;
};

// The edits in the order fill, line, font: fill only for the targets that are not lines, and only
// when some remain.
std::vector<Edit> edits(const QString& diagram, const QStringList& targets, const QStringList& lines,
                        const std::optional<Fill>& fill, const std::optional<Line>& line,
                        const std::optional<Font>& font);

} // namespace FormatApply
