#pragma once
// A titled section of a sheet: the title (with an optional count and a control at the right end)
// above a lightly tinted rounded box that holds the content. The box adds no inner margin.
#include <QWidget>

#include <optional>

class QLabel;

class Card : public QWidget {
  Q_OBJECT
public:
  // grows: the box takes all the height it is offered; otherwise only what the content needs.
  // accessory and content may be null.
  Card(const QString& title, std::optional<int> count, bool grows, QWidget* accessory, QWidget* content,
       QWidget* parent = nullptr);

  void setCount(std::optional<int> count);
  QWidget* box() const { return box_; }

private:
  QLabel* count_;
  QWidget* box_;
};

// The tinted rounded box of a card.
class CardBox : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override;
};
