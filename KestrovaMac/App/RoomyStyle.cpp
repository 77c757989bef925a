#include "App/RoomyStyle.h"

#include <QStyleOptionButton>

#include <algorithm>

RoomyStyle::RoomyStyle(QStyle* base) : QProxyStyle(base) {}

QSize RoomyStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (type != CT_PushButton || !button || button->text.isEmpty()) return out;
  // `size` is the contents (text and icon) as the button measured them; the frame comes on top.
  const int frame = 2 * pixelMetric(PM_DefaultFrameWidth, option, widget);
  out.setWidth(std::max(out.width(), size.width() + 2 * side + frame));
  return out;
}
