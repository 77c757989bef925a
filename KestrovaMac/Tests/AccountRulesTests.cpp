// The account's plain rules: query-value escaping, the password rules, server times, the recent
// list merge, health texts, the sign-in address and number; and the account state's start-up and
// notice messages, without a server.
#include "Account/AccountActions.h"
#include "Account/AccountState.h"
#include "Account/DesktopNotifier.h"
#include "Account/PasswordRules.h"
#include "Views/QueryEscape.h"

#include "KestrovaServer/SessionStore.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// Gives every account test an empty settings file and an empty in-memory session store, so that no
// test sees what another one left or touches the user's own settings. The plain rule tests use
// TEST and need none of this; a test that builds an AccountState uses TEST_F, because the state
// reads settings and the stored session as it is built.
class AccountFixture : public ::testing::Test {
protected:
  // The order counts. A default-built QSettings opens whatever format and path are set at that
  // moment, so both must point into the temporary directory before clear() runs; the other way
  // round it would empty the real settings.
  void SetUp() override {
    ASSERT_TRUE(settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    // The mode is chosen before the removal, so that the removal works on the store the tests use.
    SessionStore::setMode(SessionStore::Mode::memory);
    SessionStore::remove();
  }
  // The session store is static and outlives the fixture object, so a saved session would
  // otherwise reach the next test.
  void TearDown() override { SessionStore::remove(); }

  // Builds a stored session from the two values the tests vary. The token follows from the member,
  // so "m1" gets "t-m1".
  static Session session(const QString& server, const QString& member) {
    Session s;
    s.server = server;
    s.token = QStringLiteral("t-") + member;
    s.key = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    s.member.memberId = member;
    return s;
  }

  // GoogleTest makes a new fixture object for each test, and QTemporaryDir deletes its directory
  // with itself, so each test has its own settings directory.
  QTemporaryDir settingsDir;
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The name is the id in capitals, so the two can be told apart. Mind the order of the owner's
// values: this helper takes the name first, while the RecentProject constructor is given the email
// first.
RecentProject serverEntry(const QString& id, const QString& kind, const QString& openedOn,
                          std::optional<QString> ownerName = std::nullopt, std::optional<QString> ownerEmail = std::nullopt) {
  return RecentProject(id, id.toUpper(), kind, QStringLiteral("f.vpp"), ownerEmail, ownerName, openedOn, false);
}

// The kind is a parameter because the merge test also needs server entries that are already in the
// list. The id serves as the name too.
RecentFile localEntry(RecentFile::Kind kind, const QString& id, const QDateTime& at) {
  RecentFile e;
  e.kind = kind;
  e.id = id;
  e.name = id;
  e.at = at;
  return e;
}

} // namespace

// Values that are not strings, such as null or 42, escape to nothing instead of to their JSON
// text. Other characters are escaped byte by byte in UTF-8: "한" is ED 95 9C and so becomes three
// escapes. The full-width "１" is a digit to Unicode but not an unreserved character, so a
// Unicode-aware digit check would wrongly let it through.
TEST(QueryEscape, KeepsOnlyUnreservedCharacters) {
  const struct {
    Json value;
    const char* escaped;
  } cases[] = {
      {Json(), ""},           {Json(42), ""},         {Json(""), ""},
      {Json("a b"), "a%20b"}, {Json("+"), "%2B"},     {Json("/"), "%2F"},
      {Json("?"), "%3F"},     {Json("&"), "%26"},     {Json("="), "%3D"},
      {Json("%"), "%25"},     {Json("A-z_0.9~"), "A-z_0.9~"},
      {Json("한"), "%ED%95%9C"}, {Json("é"), "%C3%A9"}, {Json("１"), "%EF%BC%91"},
  };
  for (const auto& c : cases) EXPECT_EQ(esc(c.value), QString::fromLatin1(c.escaped)) << c.value.dump();
  // An absent optional gives the same empty text as a JSON null.
  EXPECT_EQ(esc(std::optional<QString>()), QString());
  EXPECT_EQ(esc(std::optional<QString>(QStringLiteral("a/b c"))), QStringLiteral("a%2Fb%20c"));
}

// Where esc gives an empty text, escSegment gives no value, so the caller has to deal with it. An
// empty segment would change which resource a path names. A number is refused as well, because
// only strings have an escaped form.
TEST(QueryEscape, AnEmptyPathSegmentIsRefused) {
  EXPECT_FALSE(escSegment(Json("")));
  EXPECT_FALSE(escSegment(Json()));
  EXPECT_FALSE(escSegment(Json(7)));
  EXPECT_EQ(escSegment(Json("n 1")), QStringLiteral("n%201"));
}

// The limits count characters as the user sees them, not UTF-16 units. Nine combining pairs are 18
// units but nine characters, so they are too short; counting units would let them pass. Ten emoji
// are 20 units and ten characters, which is enough.
TEST(PasswordRules, CountUserPerceivedCharactersBetweenTenAndOneHundredTwentyEight) {
  const QString combining = QStringLiteral("e\u0301"); // one character on screen
  const struct {
    QString next;
    bool length;
  } cases[] = {
      {QString(9, QLatin1Char('a')), false},  {QString(10, QLatin1Char('a')), true},
      {QString(128, QLatin1Char('a')), true}, {QString(129, QLatin1Char('a')), false},
      {combining.repeated(9), false},         {combining.repeated(10), true},
      {combining.repeated(129), false},       {QStringLiteral("😀").repeated(10), true},
  };
  for (const auto& c : cases) {
    // The same text goes in as password and confirmation, so rule 1 holds in every case and
    // canChange depends on the length alone.
    const auto rules = PasswordRules::rules(c.next, c.next);
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].ok, c.length) << c.next.size();
    EXPECT_TRUE(rules[1].ok);
    EXPECT_EQ(PasswordRules::canChange(QStringLiteral("x"), c.next, c.next, false), c.length);
  }
  EXPECT_EQ(PasswordRules::characters(combining.repeated(10)), 10);
}

// Each refused canChange call differs in one argument from the accepted call at the end: first the
// current password is missing, then a request is running. Equality alone does not satisfy the
// confirmation rule, since two empty texts are equal and still fail.
TEST(PasswordRules, TheButtonWantsAConfirmationACurrentPasswordAndNoRequestRunning) {
  const QString ten = QStringLiteral("0123456789");
  EXPECT_FALSE(PasswordRules::rules(QString(), QString())[1].ok) << "an empty confirmation never matches";
  EXPECT_FALSE(PasswordRules::rules(ten, ten + QLatin1Char('x'))[1].ok);
  EXPECT_FALSE(PasswordRules::canChange(QString(), ten, ten, false));
  EXPECT_FALSE(PasswordRules::canChange(QStringLiteral("c"), ten, ten, true));
  EXPECT_TRUE(PasswordRules::canChange(QStringLiteral("c"), ten, ten, false));
}

// Fractions are cut off, not rounded: 07.891 reads as second 7. A time without a zone is taken as
// UTC, not as local time. Text that cannot be read gives the epoch, a valid time that sorts behind
// all real ones.
TEST(AccountLists, ServerTimesReadAsTheirWholeSecondInUtc) {
  EXPECT_EQ(AccountActions::serverTime(QStringLiteral("2026-03-04T05:06:07.891Z")), utc(2026, 3, 4, 5, 6, 7));
  EXPECT_EQ(AccountActions::serverTime(QStringLiteral("2026-03-04T05:06:07")), utc(2026, 3, 4, 5, 6, 7));
  EXPECT_EQ(AccountActions::serverTime(QStringLiteral("yesterday")).toSecsSinceEpoch(), 0);
  EXPECT_EQ(AccountActions::serverTime(QString()).toSecsSinceEpoch(), 0);
}

// For a shared entry the detail joins the owner's name and email with a space, and a missing part
// leaves no stray space behind. An own entry shows its file name there instead, here "f.vpp".
TEST(AccountLists, SharedEntriesNameTheirOwner) {
  const QString at = QStringLiteral("2026-01-01T00:00:00");
  const struct {
    std::optional<QString> name, email;
    const char* detail;
  } cases[] = {
      {std::nullopt, QStringLiteral("o@x.io"), "o@x.io"},
      {std::nullopt, std::nullopt, ""},
      {QStringLiteral("Owner"), QStringLiteral("o@x.io"), "Owner o@x.io"},
  };
  for (const auto& c : cases) {
    const RecentFile e = AccountActions::recentEntry(serverEntry(QStringLiteral("p"), QStringLiteral("shared"), at, c.name, c.email));
    EXPECT_EQ(e.kind, RecentFile::Kind::shared);
    EXPECT_EQ(e.detail, QString::fromLatin1(c.detail));
    EXPECT_FALSE(e.pinned);
  }
  const RecentFile own = AccountActions::recentEntry(serverEntry(QStringLiteral("q"), QStringLiteral("own"), at));
  EXPECT_EQ(own.kind, RecentFile::Kind::server);
  EXPECT_EQ(own.detail, QStringLiteral("f.vpp"));
}

// The fetch starts at 12:00:00. "fresh" (12:00:01) and "same" (12:00:00) are not older than that
// and stay, although the server does not list them; "stale" (11:59:00) goes, because the server's
// list replaces it. The local file stays despite its date in 2020. The result runs from newest to
// oldest.
TEST(AccountLists, TheMergeKeepsWhatWasOpenedDuringTheFetchAndEveryLocalFile) {
  const QDateTime start = utc(2026, 5, 1, 12, 0, 0);
  const QList<RecentFile> local{
      localEntry(RecentFile::Kind::server, QStringLiteral("fresh"), start.addSecs(1)),
      localEntry(RecentFile::Kind::server, QStringLiteral("stale"), start.addSecs(-60)),
      localEntry(RecentFile::Kind::server, QStringLiteral("same"), start),
      localEntry(RecentFile::Kind::local, QStringLiteral("/tmp/a.vpp"), utc(2020, 1, 1, 0, 0, 0)),
  };
  const std::vector<RecentProject> server{
      serverEntry(QStringLiteral("s1"), QStringLiteral("own"), QStringLiteral("2026-05-01T12:00:00")),
      serverEntry(QStringLiteral("old"), QStringLiteral("own"), QStringLiteral("2026-04-01T00:00:00")),
  };
  QStringList ids;
  for (const RecentFile& e : AccountActions::mergeRecent(local, server, start)) ids << e.id;
  // "same" and "s1" have the same time: the kept entry stays first.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("fresh"), QStringLiteral("same"), QStringLiteral("s1"), QStringLiteral("old"),
                              QStringLiteral("/tmp/a.vpp")}));
}

// Three outcomes have to stay apart: the server answers with its database up ("up"), it answers
// with the database down ("partial"), or there is no answer at all ("down"). In the last case the
// text names the address, as there is no version to show.
TEST(AccountHealth, TheDatabaseStateChoosesTheLevel) {
  KestrovaClient::Health up{QStringLiteral("1.2"), QStringLiteral("up")};
  KestrovaClient::Health down{QString(), QStringLiteral("down")};
  EXPECT_EQ(AccountActions::healthOf(up, QStringLiteral("s")).level, QStringLiteral("up"));
  EXPECT_TRUE(AccountActions::healthOf(up, QStringLiteral("s")).text.contains(QStringLiteral("1.2")));
  const auto partial = AccountActions::healthOf(down, QStringLiteral("s"));
  EXPECT_EQ(partial.level, QStringLiteral("partial"));
  EXPECT_TRUE(partial.text.contains(QStringLiteral("down")));
  const auto none = AccountActions::healthOf(std::nullopt, QStringLiteral("https://h.example"));
  EXPECT_EQ(none.level, QStringLiteral("down"));
  EXPECT_TRUE(none.text.contains(QStringLiteral("https://h.example")));
}

TEST(AccountSignIn, TheStatusAddressAndTheNumberAreTidied) {
  EXPECT_EQ(AccountActions::statusAddress(QStringLiteral("http://h:1///")), QStringLiteral("http://h:1/api/v1/auth/status"));
  EXPECT_EQ(AccountActions::statusAddress(QStringLiteral("http://h:1")), QStringLiteral("http://h:1/api/v1/auth/status"));
  EXPECT_EQ(AccountActions::trimmedNumber(QStringLiteral(" \t123456 \t")), QStringLiteral("123456"));
  EXPECT_EQ(AccountActions::trimmedNumber(QStringLiteral(" 123456\n")), QStringLiteral("123456\n"));
}

TEST_F(AccountFixture, StartUpTakesTheFixedServerOverAStoredSessionOfAnother) {
  // The session has to be saved before any state is built, because the checks right after each
  // construction expect it to have been read already.
  SessionStore::save(session(QStringLiteral("https://a.example"), QStringLiteral("m1")));
  // The fixed server wins, and the session stored for the other host is not used for it, so there
  // is no client.
  AccountState fixed(AccountSwitches{QStringLiteral("https://b.example")});
  EXPECT_EQ(fixed.server(), QStringLiteral("https://b.example"));
  EXPECT_FALSE(fixed.client());
  AccountState same(AccountSwitches{QStringLiteral("https://a.example")});
  EXPECT_TRUE(same.client()) << "a session of exactly the fixed server is used";
  AccountState memoryOnly(AccountSwitches{std::nullopt, true});
  EXPECT_FALSE(memoryOnly.client()) << "a memory-only run never reads the stored session";

  // Without switches the stored session supplies both the server and the client. The key of the
  // recent list joins the member and the host without the scheme, and the health reads "checking"
  // until an answer comes.
  AccountState stored;
  EXPECT_EQ(stored.server(), QStringLiteral("https://a.example"));
  ASSERT_TRUE(stored.client());
  EXPECT_EQ(stored.recentKey(), QStringLiteral("kestrova.recent.m1@a.example"));
  EXPECT_EQ(stored.health().level, QStringLiteral("checking"));

  SessionStore::remove();
  AccountState none;
  EXPECT_EQ(none.server(), AccountState::defaultServer());
  EXPECT_FALSE(none.client());
}

TEST_F(AccountFixture, SettingsAreWrittenOnEveryAssignmentButSignalOnlyChanges) {
  AccountState account;
  EXPECT_EQ(account.theme(), QStringLiteral("system"));
  EXPECT_FALSE(account.comments());
  QSignalSpy theme(&account, &WindowAccount::themeChanged);
  // With the key gone, finding it afterwards proves that assigning the unchanged value wrote it,
  // while the spy shows that no signal went out.
  QSettings().remove(QStringLiteral("kestrova.theme"));
  account.setTheme(QStringLiteral("system"));
  EXPECT_EQ(theme.count(), 0);
  EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.theme")).toString(), QStringLiteral("system"));
  account.setComments(true);
  EXPECT_TRUE(QSettings().value(QStringLiteral("kestrova.erdComments")).toBool());
}

// The recent list's key holds member and server. "not a url" has no host to take out, so the whole
// text stands after the @.
TEST_F(AccountFixture, AnAccountSwitchLoadsThatMembersRecentListAndForgetsTheServerMark) {
  AccountState account;
  account.setClient(std::make_shared<KestrovaClient>(session(QStringLiteral("not a url"), QStringLiteral("m1")), account.network()));
  EXPECT_EQ(account.recentKey(), QStringLiteral("kestrova.recent.m1@not a url"));
  account.setRecentFromServer(true);
  // This is a new client object with the same member and server. The key stays the same, so the
  // mark that the list came from the server survives.
  account.setClient(std::make_shared<KestrovaClient>(session(QStringLiteral("not a url"), QStringLiteral("m1")), account.network()));
  EXPECT_TRUE(account.recentFromServer()) << "the same member on the same host keeps its list";
  // Signing out changes the key to the signed-out list, and with it the mark falls away.
  account.setClient(nullptr);
  EXPECT_EQ(account.recentKey(), QStringLiteral("kestrova.recent.signed-out"));
  EXPECT_FALSE(account.recentFromServer());
}

TEST_F(AccountFixture, NoticeMessagesKeepTheListTheCountAndTheBanner) {
  AccountState account;
  // Answers for the application, so that the result does not depend on which window has the focus
  // while the tests run.
  account.isActive = [] { return true; };
  // A short time for the banner keeps the wait at the end of this test short.
  account.noticeTimes.toast = std::chrono::milliseconds(50);
  const Json a{{"noticeId", "n1"}, {"title", "first"}};
  // A notice without an id can never match a known one, so it is always listed as new.
  const Json anonymous{{"title", "no id"}};
  account.noticeMessage({{"t", "notice"}, {"notice", a}});
  account.noticeMessage({{"t", "notice"}, {"notice", anonymous}});
  EXPECT_EQ(account.noticesUnread(), 2) << "without a count each notice adds one";
  // Before this message the list is anonymous, a. The repeated id brings a to the front without a
  // second entry, and the given count of 0 replaces the 2 reached by adding.
  account.noticeMessage({{"t", "notice"}, {"notice", a}, {"unread", 0}});
  ASSERT_EQ(account.notices().size(), 2u);
  EXPECT_EQ(account.notices()[0], a) << "a known id moves to the front, listed once";
  EXPECT_EQ(account.notices()[1], anonymous);
  EXPECT_EQ(account.noticesUnread(), 0);

  // None of these three may change anything: a notice that is not an object, an unknown type, and
  // a type that is not a string. The last one carries a count of 9, which must not be taken over.
  account.noticeMessage({{"t", "notice"}, {"notice", "a string"}});
  account.noticeMessage({{"t", "welcome"}});
  account.noticeMessage({{"t", 5}, {"unread", 9}});
  EXPECT_EQ(account.notices().size(), 2u);
  EXPECT_EQ(account.noticesUnread(), 0);
  account.noticeMessage({{"t", "unread"}, {"unread", 4}});
  EXPECT_EQ(account.noticesUnread(), 4);

  // The banner shows the newest notice until its own time is over.
  ASSERT_TRUE(account.noticeToast());
  EXPECT_EQ(*account.noticeToast(), a);
  // The loop looks at the banner before each wait, so a banner that is already gone ends it at
  // once and a change that leaves a banner up does not end it early.
  QSignalSpy toast(&account, &AccountState::noticeToastChanged);
  while (account.noticeToast()) ASSERT_TRUE(toast.wait(5000));
}

// With an empty id there is nothing to name to a server. The notice stays in the list without a
// readOn time, and only the banner goes.
TEST_F(AccountFixture, MarkingANoticeWithoutAnIdOnlyClearsTheBanner) {
  AccountState account;
  account.isActive = [] { return true; };
  const Json empty{{"noticeId", ""}, {"title", "t"}};
  account.noticeMessage({{"t", "notice"}, {"notice", empty}});
  QCoro::waitFor(account.markRead(empty));
  EXPECT_FALSE(account.noticeToast());
  ASSERT_EQ(account.notices().size(), 1u);
  EXPECT_FALSE(account.notices()[0].contains("readOn"));
}

// A refused connection, a text that is no address and an empty text all have to end as a plain no.
// The coroutine must finish without throwing, as waitFor would pass an exception on to the test.
TEST_F(AccountFixture, ASetUpQuestionThatCannotBeAskedAnswersNo) {
  AccountState account;
  for (const char* server : {"http://127.0.0.1:1", "not an address", ""}) {
    account.setServer(QString::fromLatin1(server));
    EXPECT_FALSE(QCoro::waitFor(AccountActions::setupNeeded(account))) << server;
  }
}

TEST_F(AccountFixture, TheFrontWindowFollowsAttachingAndDetaching) {
  AccountState account;
  // The models are declared after the account they refer to, so they are destroyed before it.
  AppModel one(account);
  AppModel two(account);
  // Reporting a model without a window does not attach it: the list checked below holds only the
  // first model.
  account.found(two, nullptr);
  account.attach(one);
  account.attach(one);
  EXPECT_EQ(account.attached(), (QList<AppModel*>{&one})) << "attached once";
  account.attach(two);
  EXPECT_EQ(account.front(), &one) << "the first attached stays in front";
  account.detach(one);
  EXPECT_EQ(account.front(), &two);
  account.detach(two);
  EXPECT_EQ(account.front(), nullptr);
  // With no window left, target() still returns a model, the spare one. The spare never counts as
  // attached, so code that walks the windows does not meet it.
  EXPECT_EQ(&account.target(), &account.spare());
  EXPECT_FALSE(account.attached().contains(&account.spare()));
}

TEST_F(AccountFixture, AClosingWindowDetachesItsModel) {
  AccountState account;
  AppModel one(account);
  AppModel two(account);
  QWidget first;
  QWidget second;
  account.attach(one);
  account.attach(two);
  account.found(one, &first);
  account.found(two, &second);
  first.show();
  second.show();
  second.activateWindow();
  QSignalSpy front(&account, &AccountState::frontChanged);
  // The change may have come before this line. Waiting without the check would then run into the
  // time limit, as no further signal follows.
  if (account.front() != &two) ASSERT_TRUE(front.wait(5000));
  EXPECT_EQ(account.front(), &two);
  // Closing the window is enough to detach its model; the test never calls detach itself. The
  // front then goes back to the window that is left.
  second.close();
  if (account.front() != &one) ASSERT_TRUE(front.wait(5000));
  EXPECT_EQ(account.attached(), (QList<AppModel*>{&one}));
}

// The text is escaped only if the service lists "body-markup". Escaping for a service without
// markup would show the user "&lt;b&gt;" literally, and not escaping for one with markup would
// turn a notice's text into tags and links.
TEST(DesktopNotifierBody, ANoticeStaysTextWhereTheServiceReadsMarkup) {
  struct Case {
    const char* text;
    QStringList capabilities;
    const char* body;
  };
  const Case cases[] = {
      {"<b>Owner</b> & <a href=\"x\">가게</a>", {QStringLiteral("body"), QStringLiteral("body-markup")},
       "&lt;b&gt;Owner&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;가게&lt;/a&gt;"},
      {"<b>Owner</b> & 가게", {QStringLiteral("body")}, "<b>Owner</b> & 가게"}, // shown as it comes
      {"<b>Owner</b>", {}, "<b>Owner</b>"},                                    // no answer: no markup
      {"공유받았습니다", {QStringLiteral("body-markup")}, "공유받았습니다"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopNotifier::body(QString::fromUtf8(c.text), c.capabilities), QString::fromUtf8(c.body)) << c.text;
}
