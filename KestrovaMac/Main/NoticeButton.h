#pragma once
// The notices bell of the window's toolbar, with the unread count in its title, and the list it
// opens: the member's notices, newest first, "mark all read" and the e-mail switch. Both read the
// account's notice fields and change them only through the account; a chosen notice opens its
// project in the bell's window.
#include <QFrame>
#include <QPointer>
#include <QToolButton>

class AccountState;
class AppModel;
class QVBoxLayout;

class NoticesPopover : public QFrame {
  Q_OBJECT
public:
  NoticesPopover(AccountState& account, AppModel& model, QWidget* parent = nullptr);

private:
  void rebuild();

  AccountState& account_;
  QPointer<AppModel> model_; // the window a chosen notice opens in
  QVBoxLayout* rows_;
};

class NoticeButton : public QToolButton {
  Q_OBJECT
public:
  NoticeButton(AccountState& account, AppModel& model, QWidget* parent = nullptr);

  bool shown() const { return popover_ != nullptr; }
  void setShown(bool shown);

private:
  void update();

  AccountState& account_;
  AppModel& model_;
  QPointer<NoticesPopover> popover_;
};
