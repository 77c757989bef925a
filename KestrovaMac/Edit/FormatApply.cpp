/*
 * Turns what the format sheet holds into a list of operations with positional arguments. A part
 * that is present yields at most one Edit, whose arguments begin with the diagram id and the
 * target ids. The two JSON helpers keep a missing value in its place as null, so the arguments
 * after it don't shift.
 */
#include "Edit/FormatApply.h"

namespace FormatApply {

namespace {
template <class T>
nlohmann::json orNull(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
// An absent colour is null, while a present but empty list stays an empty array; the channel count
// is not checked.
nlohmann::json rgbOf(const std::optional<QList<int>>& rgb) {
  if (!rgb) return nullptr;
  nlohmann::json out = nlohmann::json::array();
  for (const int c : *rgb) out.push_back(c);
  return out;
}
nlohmann::json idList(const QStringList& ids) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& id : ids) out.push_back(id.toStdString());
  return out;
}
} // namespace

std::vector<Edit> edits(const QString& diagram, const QStringList& targets, const QStringList& lines,
                        const std::optional<Fill>& fill, const std::optional<Line>& line,
                        const std::optional<Font>& font) {
  std::vector<Edit> out;
  const std::string d = diagram.toStdString();
  QStringList boxes;
  // With targets A, B, C and lines B, boxes is A, C. Line and font edits still take all three
  // targets.
  for (const auto& id : targets)
    if (!lines.contains(id)) boxes.append(id);
  if (fill && !boxes.isEmpty())
    out.push_back({QStringLiteral("fill"), {d, idList(boxes), rgbOf(fill->rgb), orNull(fill->see)}});
  if (line)
    out.push_back({QStringLiteral("line"),
                   {d, idList(targets), rgbOf(line->rgb), orNull(line->weight), orNull(line->style), line->reset}});
  if (font)
    out.push_back({QStringLiteral("font"),
                   {d, idList(targets), orNull(font->size), orNull(font->bold), orNull(font->italic), rgbOf(font->rgb),
                    font->reset}});
  return out;
}

} // namespace FormatApply
