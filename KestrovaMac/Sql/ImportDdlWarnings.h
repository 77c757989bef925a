#pragma once
// The warnings of a DDL reading in the import sheet's summary: one paragraph each, as tall as they
// need up to a cap, scrolling beyond it. A fixed-size sheet cannot grow, so the editor above gives
// up the height instead; no line is ever cut through or drawn over the table names below.
#include <QScrollArea>
#include <QStringList>

class QLabel;

class ImportDdlWarnings : public QScrollArea {
  Q_OBJECT
public:
  ImportDdlWarnings(const QColor& color, int maxLines, QWidget* parent = nullptr);

  void setWarnings(const QStringList& warnings);
  QString text() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  QLabel* text_;
  int maxLines_;
};
