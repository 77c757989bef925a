#pragma once
// The diagram list's rows: one section per group of the project's diagrams (by kind or by model)
// holding its diagrams, each section with the number of rows it keeps. Column 0 is the label or
// name, column 1 the section's count; diagram rows carry their id under IdRole.
#include "Bridge/CoreEngine.h"
#include "Window/DiagramKinds.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QSet>

class DiagramSections : public QAbstractItemModel {
  Q_OBJECT
public:
  static constexpr int IdRole = Qt::UserRole + 1;  // a diagram row's id
  static constexpr int KeyRole = Qt::UserRole + 2; // a section's key

  using QAbstractItemModel::QAbstractItemModel;

  // Whether a diagram is kept by the filter text: contained, ignoring case, in its name, its
  // kind's label, its kind or its model path. An empty text keeps every diagram; spaces do not.
  static bool matches(const CoreEngine::DiagramInfo& diagram, const QString& filter);
  static QList<CoreEngine::DiagramInfo> kept(const QList<CoreEngine::DiagramInfo>& diagrams, const QString& filter);
  // The keys of every section of the diagrams under one grouping: what "fold all" folds.
  static QSet<QString> keys(const QList<CoreEngine::DiagramInfo>& diagrams, bool byModel);

  void setGroups(QList<DiagramKinds::Group> groups, QColor iconTint);
  const QList<DiagramKinds::Group>& groups() const { return groups_; }
  // The row of a diagram; invalid when no section holds it.
  QModelIndex indexOf(const QString& diagramId, int column = 0) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 2; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  QList<DiagramKinds::Group> groups_;
  QColor tint_;
};
