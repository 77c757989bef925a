#pragma once
// The banner of a notice that just arrived, over the window's content in its top trailing corner:
// the notice's title and "click to open". It shows the account's banner notice (the account takes
// it away after a while, or when any notice is read) and a click opens it in this window.
#include <QPointer>
#include <QPushButton>

class AccountState;
class AppModel;
class QLabel;

class NoticeToast : public QPushButton {
  Q_OBJECT
public:
  NoticeToast(AccountState& account, AppModel& model, QWidget* parent = nullptr);

  // Fits itself to the parent's top trailing corner.
  void place();

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void refresh();

  QPointer<AccountState> account_;
  QPointer<AppModel> model_;
  QLabel* title_;
};
