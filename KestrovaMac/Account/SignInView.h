#pragma once
// The whole content of a document window while nobody is signed in: signing in with e-mail and
// password, signing up with an invite code in two steps (the number first, then the account), and
// the first run of a server without members. The server address is edited on the same card. The
// view holds only what is typed and the step it is at; the server calls, the busy flag and the
// error line belong to the window model.
//
// Plain Qt widgets stand in for the shared card and glass views until those are in.
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class AppModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

class SignInView : public QWidget {
  Q_OBJECT
public:
  explicit SignInView(AppModel& model, QWidget* parent = nullptr);

  // "login" or "signup".
  QString tab() const;
  void setTab(const QString& tab);
  bool setupNeeded() const { return setupNeeded_; }
  // Step 2 of the sign-up: the server's answer to the number request.
  const std::optional<nlohmann::json>& sent() const { return sent_; }
  // Whether the main button may be pressed, by what is typed.
  bool ready() const;

  // The step-2 message for a number request's reply.
  static QString sentMessage(const nlohmann::json& reply);

signals:
  // The first-run check is done.
  void checked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void submit();
  QCoro::Task<void> requestNumber();
  QCoro::Task<void> checkSetup();
  void update();
  bool dark() const;
  // Links take the palette's link colour, again whenever the palette changes.
  void restyleLinks();

  QPointer<AppModel> model_;
  QTabBar* tabs_;
  QLabel* firstRun_;
  QLineEdit* server_;
  QLineEdit* email_;
  QLineEdit* password_;
  QLineEdit* invite_;
  QLineEdit* signupEmail_;
  QLabel* inviteNote_;
  QLabel* message_;
  QLineEdit* number_;
  QLineEdit* name_;
  QLineEdit* newPassword_;
  QLineEdit* newPassword2_;
  QWidget* hints_;
  QPushButton* resend_;
  QPushButton* changeEmail_;
  QLabel* privacy_;
  QLabel* mismatch_;
  QLabel* error_;
  QPushButton* submit_;
  std::optional<nlohmann::json> sent_;
  bool setupNeeded_ = false;
  bool mismatchShown_ = false;
  bool checkedOnce_ = false;
};
