#pragma once
// Fusion, with push buttons that keep room around their text. Fusion sizes a button to its text
// plus a few points, so a long label ("이 다이어그램에 넣기") runs into its frame and reads as cut.
#include <QProxyStyle>

class RoomyStyle : public QProxyStyle {
public:
  // The room on either side of a push button's text and icon, in points.
  static constexpr int side = 12;

  explicit RoomyStyle(QStyle* base);
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
};
