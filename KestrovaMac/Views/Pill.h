#pragma once
// A small tinted capsule with a text and an optional symbol, for statuses and tags in lists.
#include <QColor>
#include <QIcon>
#include <QWidget>

#include <optional>

class Pill : public QWidget {
  Q_OBJECT
public:
  Pill(QString text, QColor color, std::optional<QIcon> icon = std::nullopt, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString text_;
  QColor color_;
  std::optional<QIcon> icon_;
};
