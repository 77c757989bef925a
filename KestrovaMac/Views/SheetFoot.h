#pragma once
// The foot of a sheet: an optional error line (at most two lines, behind a warning sign) on the
// left and the sheet's buttons pushed to the right.
#include <QWidget>

#include <optional>

class ClampedLabel;

class SheetFoot : public QWidget {
  Q_OBJECT
public:
  // error: absent shows no message; an empty text still shows the warning sign.
  SheetFoot(std::optional<QString> error, QWidget* buttons, QWidget* parent = nullptr);

  void setError(std::optional<QString> error);
  bool showsError() const;

private:
  QWidget* sign_;
  ClampedLabel* error_;
};
