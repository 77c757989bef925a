#pragma once
// The head of a sheet: an icon tile in a colour tone, the title, a one-line summary and an
// optional control at the right end.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QWidget>

class ClampedLabel;
class QLabel;

class SheetBand : public QWidget {
  Q_OBJECT
public:
  // tone: the tile's gradient stops, top to bottom (a BandTone list). An empty summary shows no
  // second line; trailing may be null.
  SheetBand(QIcon icon, QList<QColor> tone, const QString& title, const QString& summary,
            QWidget* trailing = nullptr, QWidget* parent = nullptr);

  void setSummary(const QString& summary);

private:
  QLabel* title_;
  ClampedLabel* summary_;
};

// The band's 38 × 38 icon tile.
class BandTile : public QWidget {
  Q_OBJECT
public:
  BandTile(QIcon icon, QList<QColor> tone, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {38, 38}; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QIcon icon_;
  QList<QColor> tone_;
};
