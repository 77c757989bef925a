#pragma once
// A label whose text wraps at most onto `lines` lines; what does not fit ends in an ellipsis.
// Its height is what those lines need, so a one-line summary never grows a second line.
#include <QWidget>

class ClampedLabel : public QWidget {
  Q_OBJECT
public:
  ClampedLabel(QString text, int lines, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  int lines() const { return lines_; }
  // The lines as shown at the current width, the last one elided when the text is longer.
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QStringList layoutLines(int width) const;

  QString text_;
  int lines_;
};
