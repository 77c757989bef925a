/*
 * Small decisions for the window model, worked out from the arguments alone: a caller passes in
 * the stored value, the opened project or the geometry it holds. The text made by colorsKey goes
 * into sceneKey as its last part, so another colour choice or comments flag gives another scene
 * key. The one thing kept between calls is the compiled pattern in safeFileName.
 */
#include "Window/WindowRules.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace WindowRules {

double columnWidth(const QVariant& stored, double fallback, double lo, double hi) {
  bool ok = false;
  // An unset value and text that is no number both leave ok false and take the fallback, which is
  // returned without clamping.
  const double value = stored.isValid() ? stored.toDouble(&ok) : 0;
  if (!ok || value == 0) return fallback;
  return std::min(std::max(value, lo), hi);
}

QString colorsKey(const DiagramColors& colors, bool comments) {
  return QStringList{colors.areas, colors.tables, colors.others,
                     comments ? QStringLiteral("true") : QStringLiteral("false")}
      .join(QLatin1Char('|'));
}

QString sceneKey(const QString& diagram, bool dark, const QString& colorsKey) {
  return QStringList{diagram, dark ? QStringLiteral("true") : QStringLiteral("false"), colorsKey}.join(QLatin1Char('|'));
}

bool may(const OpenedProject* opened, bool pastShown, const QString& right) {
  if (!opened) return false;
  // Tested before the access list, so a full list does not widen what a past revision grants.
  if (pastShown) return right == QLatin1String("view") || right == QLatin1String("print") || right == QLatin1String("saveOwn");
  if (!opened->revision) return true;
  return opened->access.contains(right);
}

std::optional<QString> firstDiagram(const QList<CoreEngine::DiagramInfo>& diagrams,
                                    const std::optional<QString>& pending) {
  // A pending id that the project lacks is no failure: the search goes on with the choices below.
  if (pending)
    for (const auto& d : diagrams)
      if (d.id == *pending) return d.id;
  for (const auto& d : diagrams)
    if (d.type == QLatin1String("ERDiagram") && d.shapes > 0) return d.id;
  if (!diagrams.isEmpty()) return diagrams.first().id;
  return std::nullopt;
}

QString safeFileName(const QString& name) {
  static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
  return QString(name).replace(unsafe, QStringLiteral("_"));
}

FileKind fileKind(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("kest")) return FileKind::kest;
  if (ext == QLatin1String("erwin")) return FileKind::erwin;
  return FileKind::project;
}

QString baseName(const QString& path) { return QFileInfo(path).completeBaseName(); }

QString pastId(const QString& projectId, std::int64_t revision) {
  return QStringLiteral("past:") + projectId + QStringLiteral("@r") + QString::number(revision);
}

QString newProjectId(const QString& name) {
  qsizetype start = 0, end = name.size();
  // Separator_Space also covers the no-break space, while line breaks are not trimmed; a name of
  // blanks alone ends as plain "new:".
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
  while (start < end && blank(name[start])) ++start;
  while (end > start && blank(name[end - 1])) --end;
  return QStringLiteral("new:") + name.mid(start, end - start);
}

QString pastUploadName(const QString& name, std::int64_t revision) {
  return QStringLiteral("%1 (r%2)").arg(name).arg(revision);
}

QString nextTheme(const QString& theme) {
  if (theme == QLatin1String("system")) return QStringLiteral("light");
  if (theme == QLatin1String("light")) return QStringLiteral("dark");
  return QStringLiteral("system");
}

std::optional<QString> colorScheme(const QString& theme) {
  if (theme == QLatin1String("light") || theme == QLatin1String("dark")) return theme;
  return std::nullopt;
}

QPointF visibleCentre(const QRectF& box, const QRectF& seen, double scale, double tx, double ty) {
  // With box.left 100, tx 50 and scale 2, a centre at x 400 gives 100 + 350 / 2 = 275; scale must
  // not be 0.
  const QPointF c = seen.center();
  return {box.left() + (c.x() - tx) / scale, box.top() + (c.y() - ty) / scale};
}

QPointF freeCentre(QPointF point, QSizeF size, const std::vector<QRectF>& taken) {
  constexpr double gap = 16, step = 40;
  for (int i = 0; i < 8; ++i) {
    const QPointF p = point + QPointF(step * i, step * i);
    // A size of 100 by 60 is tested as 132 by 92. Rectangles that merely touch do not intersect,
    // so a distance of exactly the gap counts as free.
    const QRectF box(p.x() - size.width() / 2 - gap, p.y() - size.height() / 2 - gap, size.width() + 2 * gap,
                     size.height() + 2 * gap);
    if (std::none_of(taken.begin(), taken.end(), [&box](const QRectF& r) { return r.intersects(box); })) return p;
  }
  return point;
}

bool printsLandscape(const QRectF& box) { return box.width() > box.height(); }

} // namespace WindowRules
