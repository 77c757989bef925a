/*
 * Paints one tree cell by hand from left to right: symbol, label, optional count and the kind of
 * the type. The rectangle at works as a cursor whose left edge moves past each piece, so the order
 * of the blocks is the order on screen and later pieces get only the width left over. Texts come
 * from the index's roles, and sizeHint changes nothing but the height.
 */
#include "Navigator/TreeRowDelegate.h"

#include "Bridge/KindNames.h"

#include "Views/AppIcons.h"
#include "Navigator/ModelTreeModel.h"
#include "Navigator/NavigatorRules.h"
#include "Views/Look.h"

#include <QPainter>

void TreeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QWidget* widget = option.widget;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(option.rect).adjusted(0, 1, -2, -1);
  const bool group = index.data(ModelTreeModel::GroupRole).toBool();
  const QString type = index.data(ModelTreeModel::TypeRole).toString();
  QRectF at = box.adjusted(2, 0, 0, 0);
  // A 14 by 14 box, centred on the row by taking half its height off the middle.
  const QRectF iconBox(at.left(), at.center().y() - 7, 14, 14);
  Look::symbol(*painter, AppIcons::icon(group ? QStringLiteral("folder") : NavigatorRules::icon(type)), iconBox,
               group ? Look::secondary(widget) : Look::accent(widget));
  at.setLeft(iconBox.right() + 4);

  QFont font = option.font;
  painter->setFont(font);
  painter->setPen(option.palette.color(QPalette::Text));
  const QString label = index.data(Qt::DisplayRole).toString();
  const QFontMetricsF metrics(font);
  const QString shown = metrics.elidedText(label, Qt::ElideRight, at.width());
  painter->drawText(at, Qt::AlignVCenter | Qt::AlignLeft, shown);
  at.setLeft(at.left() + metrics.horizontalAdvance(shown) + 4);

  QFont small = font;
  small.setPointSizeF(font.pointSizeF() * 0.85);
  painter->setFont(small);
  const QVariant count = index.data(ModelTreeModel::CountRole);
  // Only an invalid value means no count; a count of 0 is drawn as 0.
  if (count.isValid()) {
    painter->setPen(Look::secondary(widget));
    const QString text = QString::number(count.toLongLong());
    painter->drawText(at, Qt::AlignVCenter | Qt::AlignLeft, text);
    at.setLeft(at.left() + QFontMetricsF(small).horizontalAdvance(text) + 4);
  }
  const QString kind = group ? QString() : KindNames::of(type);
  if (!kind.isEmpty()) {
    painter->setPen(Look::primary(widget, 0.35));
    painter->drawText(at, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(small).elidedText(kind, Qt::ElideRight, at.width()));
  }
  painter->restore();
}

QSize TreeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // 22 is a floor: a hint of 18 becomes 22, one of 30 stays 30.
  size.setHeight(qMax(size.height(), 22));
  return size;
}
