#pragma once
// A segmented bar of symbol buttons on a track; the chosen one sits on a raised thumb in the
// accent colour. Each button's object name is the prefix, a full stop and its position.
#include <QToolButton>
#include <QIcon>
#include <QList>
#include <QVariant>
#include <QWidget>

class SegmentTrack;

class IconBar : public QWidget {
  Q_OBJECT
public:
  struct Item {
    QVariant id; // distinct within a bar
    QIcon symbol;
    QString title;
  };

  IconBar(QList<Item> items, QVariant selection, bool titles, QString prefix, QWidget* parent = nullptr);

  const QVariant& selection() const { return selection_; }
  void setSelection(const QVariant& id);
  void setItems(QList<Item> items);
  QList<QAbstractButton*> buttons() const;

signals:
  // Every press, also of the chosen item.
  void selected(const QVariant& id);

private:
  void rebuild();

  QList<Item> items_;
  QVariant selection_;
  bool titles_;
  QString prefix_;
  SegmentTrack* track_;
};

// One segment of the bar.
class IconBarButton : public QToolButton {
  Q_OBJECT
public:
  IconBarButton(const IconBar::Item& item, bool titles, QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QFont labelFont() const;
  bool titles_;
};
