#pragma once
// The format sheet's rules without widgets: what it holds, how a typed value is brought into
// range, what an OK or a reset sends, the list of recently used colours and the texts that
// depend on the targets.
#include "Edit/FormatApply.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace FormatRules {

using Colour = QList<int>;

struct State {
  QString tab = QStringLiteral("fill");
  Colour rgb{122, 207, 245};
  double see = 0;
  QSet<QString> fillTouched; // "rgb", "see"
  // Every box's loaded fill equals the one shown: only then may an untouched OK send it.
  bool fillsAgree = false;
  Colour lineRgb{0, 0, 0};
  double weight = 1.0;
  int style = 1;
  QSet<QString> lineTouched; // "rgb", "weight", "style"
  int fontSize = 11;
  bool bold = false;
  bool italic = false;
  Colour fontRgb{0, 0, 0};
  QSet<QString> fontTouched; // "size", "bold", "italic", "rgb"
};

// Typed or chosen values as the sheet stores them.
double weightValue(double typed); // one decimal, 0 to 20
int sizeValue(int typed);         // 6 to 72
// The transparency as sent: a whole percent, 0 to 100, whatever was typed.
int seeSent(double see);

struct Sent {
  std::optional<FormatApply::Fill> fill;
  std::optional<FormatApply::Line> line;
  std::optional<FormatApply::Font> font;
  QList<Colour> remembered; // in the order they are remembered: font, fill, line
  bool any() const { return fill || line || font; }
};
// What OK sends: only touched values; the shown fill untouched only when the boxes agree on it and
// nothing else was touched.
Sent ok(const State& s, bool anyBox);
// What the reset of the tab sends: that part alone, every value absent.
Sent reset(const QString& tab);

// The recently used colours: newest first, at most 8, no two equal; a stored value that is not a
// list of integer lists counts as empty.
inline constexpr int recentMost = 8;
QList<Colour> recentOf(const QVariant& stored);
QList<Colour> remembered(QList<Colour> list, const Colour& colour);
QVariant stored(const QList<Colour>& list);

// The text beside the title: lines, tables or shapes, counting every target.
QString what(int ids, bool anyBox, bool tables);
// "(255, 128, 0)" for a colour's components.
QString components(const Colour& c);
// A weight chip's text ("가늘게" for 0) and its identifier ("format.weight.1.0").
QString weightText(double w);
QString weightId(double w);
// A line style's hover help: "실선" for a solid pattern, else its lengths as whole numbers.
QString styleHelp(const QList<double>& dash);

} // namespace FormatRules
