#pragma once
// Draws a model-tree row's cell: the symbol (accent for elements), the label, the count and the
// type in quieter text. The highlight of the inspected element is the view's, across the row.
#include <QStyledItemDelegate>

class TreeRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
