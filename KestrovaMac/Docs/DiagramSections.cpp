/*
 * Feeds a two-level tree of sections and their diagrams to Qt's item views, and filters diagrams
 * by text. setGroups() replaces the whole content under a model reset; index() then packs the
 * section into each row's internal id, and parent(), rowCount(), flags() and data() read it back
 * from there. Rows are positions in groups_, so an index is good only until the next setGroups().
 * The static functions work on the list they are given and touch no model state.
 */
#include "Docs/DiagramSections.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"

#include <QFont>
#include <QPalette>
#include <QSize>

// Section rows have internal id 0; a diagram row's internal id is its section's position + 1.

bool DiagramSections::matches(const CoreEngine::DiagramInfo& d, const QString& filter) {
  if (filter.isEmpty()) return true;
  for (const QString& text : {d.name, DiagramKinds::typeName(d.type), d.type, d.path})
    if (text.contains(filter, Qt::CaseInsensitive)) return true;
  return false;
}

QList<CoreEngine::DiagramInfo> DiagramSections::kept(const QList<CoreEngine::DiagramInfo>& diagrams, const QString& filter) {
  if (filter.isEmpty()) return diagrams;
  QList<CoreEngine::DiagramInfo> out;
  for (const auto& d : diagrams)
    if (matches(d, filter)) out << d;
  return out;
}

// Groups the given diagrams afresh instead of reading groups_, so it can answer for a list or a
// grouping the model is not showing.
QSet<QString> DiagramSections::keys(const QList<CoreEngine::DiagramInfo>& diagrams, bool byModel) {
  QSet<QString> out;
  for (const auto& group : DiagramKinds::groups(diagrams, byModel)) out.insert(group.key);
  return out;
}

void DiagramSections::setGroups(QList<DiagramKinds::Group> groups, QColor iconTint) {
  // Both changes sit inside the reset, because old indexes point by position into the old groups_
  // and views must drop them.
  beginResetModel();
  groups_ = std::move(groups);
  tint_ = iconTint;
  endResetModel();
}

QModelIndex DiagramSections::indexOf(const QString& diagramId, int column) const {
  // The first match wins. The third diagram of the second section (s = 1, r = 2) gets row 2 and
  // internal id 2.
  for (int s = 0; s < groups_.size(); ++s)
    for (int r = 0; r < groups_[s].diagrams.size(); ++r)
      if (groups_[s].diagrams[r].id == diagramId) return createIndex(r, column, quintptr(s + 1));
  return {};
}

QModelIndex DiagramSections::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column > 1 || row < 0) return {};
  if (!parent.isValid()) return row < groups_.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
  // A diagram row as parent has no children, which keeps the tree two levels deep.
  if (parent.internalId() != 0 || parent.row() >= groups_.size()) return {};
  return row < groups_[parent.row()].diagrams.size() ? createIndex(row, column, quintptr(parent.row() + 1)) : QModelIndex();
}

QModelIndex DiagramSections::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  // Internal id 3 leads back to section row 2; the parent is in column 0, where rowCount() hangs
  // the children.
  return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int DiagramSections::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return int(groups_.size());
  if (parent.internalId() != 0 || parent.column() != 0) return 0;
  return int(groups_[parent.row()].diagrams.size());
}

Qt::ItemFlags DiagramSections::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Sections only fold; diagram rows are chosen.
  return index.internalId() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant DiagramSections::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.internalId() == 0) {
    const auto& group = groups_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
      return index.column() == 0 ? group.label : QString::number(group.diagrams.size());
    case KeyRole:
      return group.key;
    case Qt::ToolTipRole:
      return index.column() == 0 ? QVariant(group.label) : QVariant();
    case Qt::FontRole: {
      QFont font;
      font.setBold(index.column() == 0);
      font.setPointSizeF(font.pointSizeF() * 0.85);
      return font;
    }
    case Qt::ForegroundRole:
      return index.column() == 1 ? QVariant(QPalette().color(QPalette::PlaceholderText)) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
      return {};
    }
  }
  const auto& d = groups_[int(index.internalId() - 1)].diagrams[index.row()];
  // Column 1 of a diagram row has no text, but it still answers IdRole, so either cell identifies
  // its diagram.
  if (index.column() != 0) {
    if (role == IdRole) return d.id;
    if (role == Qt::SizeHintRole) return QSize(24, 22); // room for the description button
    return {};
  }
  switch (role) {
  case Qt::DisplayRole:
    return d.name;
  case IdRole:
    return d.id;
  case Qt::AccessibleTextRole:
    return QStringLiteral("diagram.") + d.id;
  case Qt::DecorationRole:
    return AppIcons::icon(DiagramKinds::icon(d.type), tint_);
  case Qt::ToolTipRole:
    return L(QStringLiteral("{0}\n{1} · {2} · 도형 {3}"), d.name, DiagramKinds::typeName(d.type),
             d.path.isEmpty() ? L(QStringLiteral("최상위")) : d.path, QString::number(d.shapes));
  default:
    return {};
  }
}
