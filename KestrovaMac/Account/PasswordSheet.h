#pragma once
// The change-password sheet: the current password and the new one twice, the rules as a live
// checklist, and the confirmation that every other sign-in of the account has ended while this
// application stays signed in. It keeps its own busy flag and error line. Closing it, by either
// button or by the window, empties the three password fields.
//
// Plain Qt widgets stand in for the shared sheet band and footer until those views are in.
#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

class AppModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class PasswordSheet : public QDialog {
  Q_OBJECT
public:
  PasswordSheet(AppModel& model, QWidget* parent = nullptr);
  ~PasswordSheet() override;

  bool busy() const { return busy_; }
  bool finished() const { return done_; }
  void done(int result) override;

private:
  void update();
  QCoro::Task<void> change();
  void clearFields();

  QPointer<AppModel> model_;
  QLineEdit* current_;
  QLineEdit* next_;
  QLineEdit* next2_;
  QList<QLabel*> ruleRows_;
  QLabel* error_;
  QStackedWidget* pages_;
  QPushButton* cancel_;
  QPushButton* submit_;
  QPushButton* close_;
  bool busy_ = false;
  bool done_ = false;
};
