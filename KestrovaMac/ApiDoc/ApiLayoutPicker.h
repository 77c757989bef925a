#pragma once
// The small segmented control in the API document pane's toolbar that chooses editor, both, or
// page: one 30×22 symbol button per choice, the chosen one filled with the accent colour.
#include "ApiDoc/ApiDocModel.h"

#include <QWidget>

class QAbstractButton;

class ApiLayoutPicker : public QWidget {
  Q_OBJECT
public:
  ApiLayoutPicker(QList<ApiDocLayout> choices, QWidget* parent = nullptr);

  ApiDocLayout chosen() const { return chosen_; }
  void setChosen(ApiDocLayout layout);

  // The symbol and the help text of a layout's button.
  static QString symbolOf(ApiDocLayout layout);
  static QString textOf(ApiDocLayout layout);

signals:
  // A button was clicked, the chosen one too.
  void picked(ApiDocLayout layout);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QList<ApiDocLayout> choices_;
  QList<QAbstractButton*> buttons_;
  ApiDocLayout chosen_ = ApiDocLayout::split;
};
