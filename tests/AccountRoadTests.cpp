// The member's road through the sign-in view and the password sheet, driven by the widgets'
// objectNames against the real server: first-run sign-up with the start code and the number from
// the outbox, sign-in, sign-out, a stored session the server no longer knows, and password
// changes from this and from a second session.
#include "AccountRoad.h"

#include "Account/PasswordSheet.h"
#include "Account/SignInView.h"

#include <QLabel>
#include <QTabBar>

namespace {

// A missing label reads as an empty string, so a check for some text fails normally instead of
// crashing.
QString textOf(QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QLatin1String(name));
  return label ? label->text() : QString();
}

// A missing widget counts as not shown. isVisible() also needs every parent to be visible, so the
// view has to be shown before this can return true.
bool shown(QWidget& root, const char* name) {
  auto* w = root.findChild<QWidget*>(QLatin1String(name));
  return w && w->isVisible();
}

} // namespace

TEST_F(AccountRoad, AServerWithoutMembersOpensOnSignUpAndTheFieldsMakeTheFirstAccount) {
  account->setServer(base() + QStringLiteral("//")); // as typed: the calls cut the slashes
  SignInView view(*model);
  // The spy is connected before show(), so the signal cannot slip by before the wait begins.
  QSignalSpy checked(&view, &SignInView::checked);
  view.resize(760, 980);
  view.show();
  ASSERT_TRUE(checked.wait(10000));
  EXPECT_TRUE(view.setupNeeded());
  EXPECT_EQ(view.tab(), QStringLiteral("signup"));
  // Index 0 is the sign-in tab, closed while the server has no members.
  EXPECT_FALSE(find<QTabBar>(view, "login.tabs")->isTabEnabled(0)) << "nobody can sign in yet";
  EXPECT_TRUE(shown(view, "login.firstRun"));
  EXPECT_FALSE(find<QAbstractButton>(view, "login.submit")->isEnabled());
  shots(view, QStringLiteral("signin-first-run"));

  // Step 1: the start code and the address; the server writes the number to its outbox.
  type(view, "signup.invite", files->startCode());
  // Typed with capitals on purpose: the message below and the stored login id both have the
  // address in lower case.
  type(view, "signup.email", QStringLiteral("Admin@Example.com"));
  click(view, "login.submit");
  ASSERT_TRUE(until([&] { return view.sent().has_value(); })) << model->error().value_or(QString()).toStdString();
  EXPECT_FALSE(shown(view, "login.firstRun"));
  EXPECT_TRUE(textOf(view, "signup.message").contains(QStringLiteral("admin@example.com")));
  // It names the folder the number really went to: "outbox" in the server's data folder.
  EXPECT_TRUE(textOf(view, "signup.message").contains(QStringLiteral("(outbox)")));
  // One submit sent exactly one number, the one lastNumber() reads below.
  EXPECT_EQ(files->outboxCount(), 1);

  // Step 2: two different passwords send nothing.
  type(view, "signup.number", QStringLiteral(" ") + files->lastNumber() + QStringLiteral("\t"));
  type(view, "signup.name", QStringLiteral("관리자"));
  type(view, "signup.password", QString::fromLatin1(adminPassword));
  type(view, "signup.password2", QStringLiteral("something else entirely"));
  shots(view, QStringLiteral("signup-number"));
  click(view, "login.submit");
  // Checked right after the click, with no wait, because the view compares the two passwords
  // itself before any call is made.
  EXPECT_TRUE(shown(view, "login.mismatch"));
  EXPECT_FALSE(account->client());

  // Only the repeated password is typed again; the number, name and first password are still in
  // the form.
  type(view, "signup.password2", QString::fromLatin1(adminPassword));
  click(view, "login.submit");
  // Waits for the client and for the end of the work, because the check on the loaded lists
  // further down needs the whole action finished and not just the session.
  ASSERT_TRUE(until([&] { return account->client() && !model->busy(); })) << model->error().value_or(QString()).toStdString();
  EXPECT_FALSE(shown(view, "login.mismatch"));
  EXPECT_EQ(account->client()->session().member.loginId, QString::fromLatin1(adminEmail));
  EXPECT_EQ(account->client()->session().member.role, QStringLiteral("ADMIN"));
  const auto stored = SessionStore::load();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->token, account->client()->session().token);
  // The remembered server is the address without the extra slashes, although the field keeps them.
  EXPECT_EQ(QSettings().value(QStringLiteral("lastServer")).toString(), base());
  EXPECT_EQ(find<QLineEdit>(view, "login.server")->text(), base() + QStringLiteral("//")) << "the field keeps what was typed";
  EXPECT_TRUE(account->listedAt) << "the lists were loaded after signing up";
  EXPECT_FALSE(model->error());
}

TEST_F(AccountRoad, SignInShowsTheServersRefusalAndSignOutClearsTheStoredSession) {
  // Makes the account through a client of its own, so the server has a member while the
  // application is still signed out.
  signUpAdmin();
  SignInView view(*model);
  QSignalSpy checked(&view, &SignInView::checked);
  view.resize(760, 980);
  view.show();
  ASSERT_TRUE(checked.wait(10000));
  EXPECT_EQ(view.tab(), QStringLiteral("login"));
  EXPECT_TRUE(find<QTabBar>(view, "login.tabs")->isTabEnabled(0));
  EXPECT_FALSE(shown(view, "login.firstRun"));

  type(view, "login.email", QString::fromLatin1(adminEmail));
  type(view, "login.password", QStringLiteral("not the password"));
  click(view, "login.submit");
  ASSERT_TRUE(until([&] { return model->error().has_value() && !model->busy(); }));
  EXPECT_TRUE(shown(view, "login.error"));
  // The label repeats the model's error word for word.
  EXPECT_EQ(textOf(view, "login.error"), *model->error());
  EXPECT_FALSE(account->client());
  EXPECT_FALSE(SessionStore::load()) << "a refused sign-in stores nothing";
  // The server address is remembered only after a sign-in that worked.
  EXPECT_FALSE(QSettings().contains(QStringLiteral("lastServer")));
  shots(view, QStringLiteral("signin-refused"));

  // The address is still in its field, so just the password is retyped.
  type(view, "login.password", QString::fromLatin1(adminPassword));
  click(view, "login.submit");
  ASSERT_TRUE(until([&] { return account->client() && !model->busy(); }));
  EXPECT_FALSE(model->error());
  ASSERT_TRUE(SessionStore::load());
  // Keeps the client alive past the sign-out, when the account lets go of it; the last check of
  // this test uses it to ask the server about the ended session.
  const std::shared_ptr<KestrovaClient> signedIn = account->client();
  // Awaited separately, as the notices may open a little after the sign-in has finished. Without
  // this, the later check that they are closed would prove nothing.
  ASSERT_TRUE(until([&] { return account->noticesOpen(); }));

  await(AccountActions::signOut(*model));
  EXPECT_FALSE(account->client());
  EXPECT_FALSE(SessionStore::load()) << "signing out deletes the stored session";
  EXPECT_FALSE(account->noticesOpen());
  EXPECT_FALSE(account->listedAt);
  // Without a member, the recent list falls back to a key of its own.
  EXPECT_EQ(account->recentKey(), QStringLiteral("kestrova.recent.signed-out"));
  EXPECT_ANY_THROW(await(signedIn->me())) << "the server ended the session too";
}

TEST_F(AccountRoad, AStoredSessionTheServerNoLongerKnowsLeadsToTheSignInViewWithItsWord) {
  const auto admin = signUpAdmin();
  // Saved first and ended on the server afterwards, so the store holds a session that looks whole
  // but is refused.
  SessionStore::save(admin->session());
  await(admin->signOut());

  auto restarted = newAccount();
  // The client exists before the server has been asked; the refusal only comes with the refresh
  // below.
  ASSERT_TRUE(restarted->client()) << "the stored session is taken at start-up";
  AppModel window(*restarted);
  await(AccountActions::refresh(window));
  EXPECT_FALSE(restarted->client());
  EXPECT_FALSE(SessionStore::load());
  ASSERT_TRUE(window.error());
  // Only the fixed beginning is compared, as the server's own words follow the dash.
  EXPECT_TRUE(window.error()->startsWith(QStringLiteral("다시 로그인해 주세요 — "))) << window.error()->toStdString();

  // Built after the error was set, so the view has to pick it up from the model and not from a
  // later change.
  SignInView view(window);
  view.show();
  EXPECT_EQ(textOf(view, "login.error"), *window.error());
  EXPECT_TRUE(shown(view, "login.error"));
  // This account was made inside the test, so its notices are stopped here as well.
  restarted->stopNotices();
}

TEST_F(AccountRoad, ThePasswordSheetChecksItsRulesAndShowsTheServersWord) {
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(account->client());

  auto sheet = std::make_unique<PasswordSheet>(*model);
  sheet->show();
  auto* submit = find<QAbstractButton>(*sheet, "password.submit");
  // Filled before the loop, so that the button's state there depends on the new password alone.
  type(*sheet, "password.current", QStringLiteral("wrong current password"));
  // The limits are 10 and 128 characters, both included: 9 and 129 keep the button disabled.
  const struct {
    int length;
    bool enabled;
  } lengths[] = {{9, false}, {10, true}, {128, true}, {129, false}};
  for (const auto& c : lengths) {
    const QString next(c.length, QLatin1Char('k'));
    type(*sheet, "password.next", next);
    // The same text in both fields rules out a mismatch as the reason for a disabled button.
    type(*sheet, "password.next2", next);
    EXPECT_EQ(submit->isEnabled(), c.enabled) << c.length;
  }
  type(*sheet, "password.next", QStringLiteral("a new password of ours"));
  type(*sheet, "password.next2", QStringLiteral("a new password of ours"));
  shots(*sheet, QStringLiteral("password-sheet"));
  click(*sheet, "password.submit");
  // Both conditions are needed, because the error text must be there and the attempt over before
  // the form is examined.
  ASSERT_TRUE(until([&] { return !sheet->busy() && !textOf(*sheet, "password.error").isEmpty(); }));
  const QString refusal = textOf(*sheet, "password.error");
  EXPECT_FALSE(refusal.isEmpty());
  EXPECT_FALSE(sheet->finished());
  EXPECT_EQ(find<QLineEdit>(*sheet, "password.current")->text(), QStringLiteral("wrong current password"))
      << "the form stays filled";
  shots(*sheet, QStringLiteral("password-refused"));

  // The right current password: this session stays, every other one ends.
  const auto other = signInRaw();
  // The new password pair survived the refusal, so correcting the current one is enough to submit.
  type(*sheet, "password.current", QString::fromLatin1(adminPassword));
  click(*sheet, "password.submit");
  // Read straight after the click, before the test waits for the server's answer.
  EXPECT_EQ(textOf(*sheet, "password.error"), refusal) << "the last error stays while the next attempt runs";
  ASSERT_TRUE(until([&] { return sheet->finished(); })) << textOf(*sheet, "password.error").toStdString();
  EXPECT_TRUE(shown(*sheet, "password.done"));
  EXPECT_FALSE(shown(*sheet, "password.submit"));
  shots(*sheet, QStringLiteral("password-done"));
  EXPECT_NO_THROW(await(account->client()->me()));
  EXPECT_ANY_THROW(await(other->me()));

  // Closing the sheet leaves no typed password behind.
  auto again = std::make_unique<PasswordSheet>(*model);
  again->show();
  type(*again, "password.current", QStringLiteral("typed"));
  type(*again, "password.next", QStringLiteral("typed new one"));
  type(*again, "password.next2", QStringLiteral("typed new one"));
  // reject() closes the sheet but leaves the object to the unique_ptr, so its fields can still be
  // read below.
  again->reject();
  for (const char* name : {"password.current", "password.next", "password.next2"})
    EXPECT_TRUE(find<QLineEdit>(*again, name)->text().isEmpty()) << name;
}

TEST_F(AccountRoad, APasswordChangedInASecondSessionEndsThisOneWithSignInAgain) {
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(account->client());
  const auto second = signInRaw();
  // A direct call to the server, so the application learns nothing of the change until it next
  // asks.
  await(second->call(QStringLiteral("POST"), QStringLiteral("/auth/password"),
                     nlohmann::json{{"current", adminPassword}, {"next", "the second session's password"}}));

  // The first request after the change meets the refusal, and the account then drops its client,
  // the stored session and the notices.
  await(AccountActions::refresh(*model));
  EXPECT_FALSE(account->client());
  ASSERT_TRUE(model->error());
  EXPECT_TRUE(model->error()->startsWith(QStringLiteral("다시 로그인해 주세요"))) << model->error()->toStdString();
  EXPECT_FALSE(SessionStore::load());
  EXPECT_FALSE(account->noticesOpen());
}
