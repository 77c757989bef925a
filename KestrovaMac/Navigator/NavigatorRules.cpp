/*
 * Turns tree rows, find results and recent files into symbols, display texts and yes/no answers.
 * The functions work from their arguments alone, apart from the home directory and the word
 * lookup, and touch no widget. The tree model draws its icons, tooltips and expandability from
 * here. Deletion is split in two: deleteLabel decides by type whether a row offers it, and
 * emptyRow tells whether the row has nothing inside.
 */
#include "Navigator/NavigatorRules.h"

#include "Bridge/KindNames.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QHash>

namespace NavigatorRules {

// The comparison is case-sensitive: "NOTE" finds its symbol, "Note" would fall to the default. The
// table is built once, on the first call.
QString icon(const QString& type) {
  static const QHash<QString, QString> table{
      {QStringLiteral("Model"), QStringLiteral("list.bullet.rectangle")},
      {QStringLiteral("Package"), QStringLiteral("folder.fill")},
      {QStringLiteral("DBTable"), QStringLiteral("tablecells")},
      {QStringLiteral("DBView"), QStringLiteral("tablecells")},
      {QStringLiteral("DBColumn"), QStringLiteral("line.3.horizontal")},
      {QStringLiteral("DBForeignKey"), QStringLiteral("arrow.triangle.branch")},
      {QStringLiteral("Class"), QStringLiteral("rectangle.3.group")},
      {QStringLiteral("Interface"), QStringLiteral("rectangle.3.group")},
      {QStringLiteral("Attribute"), QStringLiteral("line.3.horizontal")},
      {QStringLiteral("Operation"), QStringLiteral("function")},
      {QStringLiteral("NOTE"), QStringLiteral("note.text")},
      {QStringLiteral("InteractionLifeLine"), QStringLiteral("person")},
      {QStringLiteral("InteractionActor"), QStringLiteral("person")},
      {QStringLiteral("Message"), QStringLiteral("arrow.right")},
  };
  return table.value(type, QStringLiteral("circle.dashed"));
}

QString treeHelp(const CoreEngine::TreeRow& row) {
  if (row.isGroup()) return L(QStringLiteral("{0} — {1}개"), row.label, QString::number(row.count));
  const QString kind = KindNames::of(row.type.value_or(QString()));
  // A type without a kind name gives the bare label, so no separator hangs at the end.
  return kind.isEmpty() ? row.label : row.label + QStringLiteral(" · ") + kind;
}

bool expandable(const CoreEngine::TreeRow& row) { return row.isGroup() || row.count > 0; }

// Without an open project the answer is false, since the diagrams cannot be checked. Only a
// diagram's direct parent is compared, which fits because a row with count 0 has no child rows to
// look into.
bool emptyRow(const CoreEngine::TreeRow& row, const std::optional<OpenedProject>& opened) {
  if (row.count != 0 || !opened) return false;
  for (const auto& diagram : opened->diagrams)
    if (diagram.parent == row.key) return false;
  return true;
}

std::optional<QString> deleteLabel(const CoreEngine::TreeRow& row) {
  if (row.isGroup()) return std::nullopt;
  // `type` is optional, and an unset one equals no string, so a row without a type falls through
  // to no label.
  if (row.type == QStringLiteral("Package")) return L(QStringLiteral("빈 패키지 삭제"));
  if (row.type == QStringLiteral("Model")) return L(QStringLiteral("빈 모델 삭제"));
  return std::nullopt;
}

QString deleteHelp(bool empty) {
  return empty ? L(QStringLiteral("비어 있는 모델 · 패키지를 지웁니다"))
               : L(QStringLiteral("안에 요소나 다이어그램이 있습니다 — 비어 있는 것만 지웁니다"));
}

QString diagramsHeader(const CoreEngine::Found& found) {
  return L(QStringLiteral("다이어그램 {0}"), QString::number(found.diagrams.size()));
}

QString elementsHeader(const CoreEngine::Found& found) {
  // The plus marks a list that was cut short: 50 elements with `more` set read as "50+".
  return L(QStringLiteral("모델 요소 {0}{1}"), QString::number(found.elements.size()),
           found.more ? QStringLiteral("+") : QString());
}

QString elementPath(const CoreEngine::Found::Element& element) {
  return element.path.isEmpty() ? L(QStringLiteral("최상위")) : element.path;
}

QString elementHelp(const CoreEngine::Found::Element& element) {
  if (element.appearances < 1) return L(QStringLiteral("다이어그램에 나오지 않는 요소 — 검사 패널에서 봅니다"));
  return L(QStringLiteral("누르면 그 도형으로 — 다이어그램 {0}곳에 나옴"), QString::number(element.appearances));
}


// A server entry takes its revision from the matching own project: revision 7 with detail "Team"
// puts "r7 · Team" after the kind. When no project has the entry's id, the revision stays empty
// and is dropped, leaving the kind and "Team".
QString caption(const RecentFile& entry, const std::vector<ProjectItem>& ownProjects) {
  // Only the parts there are, so that no separator is left hanging.
  const auto joined = [](const QString& kind, QStringList parts) {
    parts.removeAll(QString());
    parts.prepend(kind);
    return parts.join(QStringLiteral(" · "));
  };
  const QString detail = entry.detail.value_or(QString());
  switch (entry.kind) {
  case RecentFile::Kind::server: {
    QString revision;
    for (const auto& project : ownProjects)
      if (project.projectId == entry.id) {
        revision = QStringLiteral("r%1").arg(project.revision);
        break;
      }
    return joined(L(QStringLiteral("서버")), {revision, detail});
  }
  case RecentFile::Kind::shared:
    return joined(L(QStringLiteral("공유받음")), {detail});
  case RecentFile::Kind::local: {
    // An entry without a detail shows its id in place of the folder.
    QString where = entry.detail.value_or(entry.id);
    const QString home = QDir::homePath();
    // The slash in the test keeps a sibling with a longer name apart: with home "/home/a",
    // "/home/ab/x" stays whole while "/home/a/x" becomes "~/x".
    if (where == home || where.startsWith(home + QLatin1Char('/'))) where = QStringLiteral("~") + where.mid(home.size());
    return L(QStringLiteral("이 컴퓨터 · {0}"), where);
  }
  }
  return detail;
}

bool matches(const RecentFile& entry, const QString& filter) {
  if (filter.isEmpty()) return true;
  return entry.name.contains(filter, Qt::CaseInsensitive) ||
         entry.detail.value_or(QString()).contains(filter, Qt::CaseInsensitive);
}

QString kindSymbol(RecentFile::Kind kind) {
  switch (kind) {
  case RecentFile::Kind::server:
    return QStringLiteral("icloud");
  case RecentFile::Kind::shared:
    return QStringLiteral("person.2");
  // Leaves the switch for the "doc" below, which also serves as the fallback.
  case RecentFile::Kind::local:
    break;
  }
  return QStringLiteral("doc");
}

} // namespace NavigatorRules
