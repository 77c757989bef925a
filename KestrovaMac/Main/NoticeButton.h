#pragma once
// The notices bell of the window's toolbar, with the unread count in its title, and the list it
// opens: the member's notices, newest first, "mark all read" and the e-mail switch. Both read the
// account's notice fields and change them only through the account.
#include <QFrame>
#include <QPointer>
#include <QToolButton>

class AccountState;
class QVBoxLayout;

class NoticesPopover : public QFrame {
  Q_OBJECT
public:
  explicit NoticesPopover(AccountState& account, QWidget* parent = nullptr);

private:
  void rebuild();

  AccountState& account_;
  QVBoxLayout* rows_;
};

class NoticeButton : public QToolButton {
  Q_OBJECT
public:
  explicit NoticeButton(AccountState& account, QWidget* parent = nullptr);

  bool shown() const { return popover_ != nullptr; }
  void setShown(bool shown);

private:
  void update();

  AccountState& account_;
  QPointer<NoticesPopover> popover_;
};
