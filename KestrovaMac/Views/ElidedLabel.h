#pragma once
// A one-line label that gives up width to its neighbours and ends in an ellipsis where it is cut;
// it keeps at least `keep` pixels of its text (never more than the whole text needs). A cut text
// is shown whole as the label's tip.
#include <QLabel>

class ElidedLabel : public QLabel {
public:
  explicit ElidedLabel(const QString& text = {}, int keep = 0, QWidget* parent = nullptr);

  void setText(const QString& text);
  // The text as drawn at the label's current width.
  QString shownText() const;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void tip();
  int keep_;
};
