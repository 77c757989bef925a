#pragma once
// A segmented strip of text items on a capsule track, the chosen one on a raised thumb. An item
// may carry a database mark (a dialect id: "postgresql", "oracle", "mysql", …) drawn before its
// label. Each item is a button named the prefix, a full stop and the item's id.
#include <QToolButton>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class SegmentTrack;

class SegStrip : public QWidget {
  Q_OBJECT
public:
  struct Item {
    QVariant id;
    QString label;
    std::optional<QString> mark;
  };

  SegStrip(QList<Item> items, QVariant selection, QString prefix, std::function<void(const QVariant&)> pick = {},
           QWidget* parent = nullptr);

  const QVariant& selection() const { return selection_; }
  // Sets the chosen item without calling the pick callback.
  void setSelection(const QVariant& id);
  void setItems(QList<Item> items, QVariant selection);
  QList<QAbstractButton*> buttons() const;

signals:
  void selectionChanged(const QVariant& id);

private:
  void rebuild();

  QList<Item> items_;
  QVariant selection_;
  QString prefix_;
  std::function<void(const QVariant&)> pick_;
  SegmentTrack* track_;
};

class SegStripButton : public QToolButton {
  Q_OBJECT
public:
  SegStripButton(const SegStrip::Item& item, QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QFont labelFont(bool chosen) const;
  std::optional<QString> mark_;
};
