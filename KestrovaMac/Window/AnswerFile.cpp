/*
 * Builds file names, type lists and bytes for saved documents; the three naming functions all pass
 * the diagram's name through cleaned().
 */
#include "Window/AnswerFile.h"

#include <QRegularExpression>

namespace AnswerFile {

QStringList type() { return {QStringLiteral("md")}; }

// The match is case-sensitive, so "PNG" falls back to md like an unknown extension.
QStringList exportType(const QString& ext) {
  if (ext == QLatin1String("html") || ext == QLatin1String("svg") || ext == QLatin1String("png")) return {ext};
  return type();
}

// A run of forbidden characters becomes one underscore: "a//b" gives "a_b". This happens before
// trimming, so a leading tab ends up as "_" and is kept.
QString cleaned(const QString& diagram) {
  static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]+"));
  QString out = diagram;
  out.replace(unsafe, QStringLiteral("_"));
  qsizetype from = 0, to = out.size();
  const auto blank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
  while (from < to && blank(out[from])) ++from;
  while (to > from && blank(out[to - 1])) --to;
  out = out.mid(from, to - from);
  return out.isEmpty() ? QStringLiteral("Kestrova") : out;
}

QString name(const QString& diagram, const QDateTime& at) {
  return cleaned(diagram) + QStringLiteral("-AI-") + at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".md");
}

// Revision 12 of Orders gives "Orders-r12.md", no revision "Orders.md".
QString docName(const QString& diagram, std::optional<std::int64_t> revision) {
  return cleaned(diagram) + (revision ? QStringLiteral("-r") + QString::number(*revision) : QString()) + QStringLiteral(".md");
}

QString exportName(const QString& diagram, const QString& ext) { return cleaned(diagram) + QLatin1Char('.') + ext; }

// Text already ending in a newline gets no second one; empty text becomes a single newline.
QByteArray data(const QString& text) {
  QByteArray out = text.toUtf8();
  if (!out.endsWith('\n')) out.append('\n');
  return out;
}

} // namespace AnswerFile
