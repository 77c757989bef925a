// The API keys sheet and the administrators' sheet, offscreen, over the real server on loopback:
// a key made in the sheet signs in by its token until it is revoked; the set-up lines appear only
// for a served client and check what they download; members are searched, locked and reset,
// invites issued once, and grants to a provider keep every member picked.
#include "AccountRoad.h"
#include "KeyClient.h"

#include "Account/AdminSheet.h"
#include "Account/ApiKeyRules.h"
#include "Account/ApiKeysSheet.h"
#include "Account/MemberPicker.h"
#include "Views/AppIcons.h"
#include "Views/ClampedLabel.h"
#include "Views/Glyph.h"
#include "Views/SearchBox.h"
#include "Views/SecretBox.h"
#include "Views/SegStrip.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

namespace {

// y of an uncompressed point is at most p - y: the compact form a key must have.
bool compactY(const std::string& point) {
  // The point is 65 bytes: one lead byte, 32 of x, then 32 of y, so y starts at offset 33.
  BIGNUM* p = BN_new();
  BIGNUM* y = BN_bin2bn(reinterpret_cast<const unsigned char*>(point.data()) + 33, 32, nullptr);
  EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
  // Asks the group for its prime alone; the null arguments leave out the curve's coefficients and
  // the scratch context.
  EC_GROUP_get_curve(group, p, nullptr, nullptr, nullptr);
  BIGNUM* other = BN_new();
  BN_sub(other, p, y);
  // For one x the curve has the two roots y and p - y, and this accepts the smaller. With a small
  // prime of 23, y = 7 has the other root 16 and passes, while y = 16 has 7 and fails.
  const bool ok = BN_cmp(y, other) <= 0;
  BN_free(p);
  BN_free(y);
  BN_free(other);
  EC_GROUP_free(group);
  return ok;
}

// Unlike find, a missing label is no test failure here: it reads as an empty string, the same as a
// label without text. makeKey relies on that to tell whether a token is on show.
QString labelText(QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QLatin1String(name));
  return label ? label->text() : QString();
}

} // namespace

// ---- Rules without a server ----

TEST(ApiKeyRules, AccountNamesKeepOnlyWhatAShellReadsAsItself) {
  // The rows pin the rules. Letters become lower case, a run of refused characters becomes one
  // dash, and punctuation at the start goes. A dash already in the name is kept beside a replaced
  // space, hence the two dashes before rf. When nothing is left, the name is built from the last
  // six characters of the key id: abcDEF123XYZ gives 123xyz. 70 letters are cut to 64; 63 letters
  // and "-b" are cut to 64 and then lose the dash at the end.
  const struct {
    QString name, keyId, expected;
  } cases[] = {
      {QStringLiteral("My Laptop (CLI)"), QStringLiteral("K1"), QStringLiteral("my-laptop-cli")},
      {QStringLiteral("내 노트북 CLI · Claude MCP"), QStringLiteral("K1"), QStringLiteral("cli-claude-mcp")},
      {QStringLiteral("내 노트북"), QStringLiteral("abcDEF123XYZ"), QStringLiteral("kestrova-123xyz")},
      {QStringLiteral("@_.-a.b_c@d"), QStringLiteral("K"), QStringLiteral("a.b_c@d")},
      {QStringLiteral("name."), QStringLiteral("K"), QStringLiteral("name")},
      {QStringLiteral("name_"), QStringLiteral("K"), QStringLiteral("name_")},
      {QStringLiteral("x;rm -rf ~"), QStringLiteral("K"), QStringLiteral("x-rm--rf")},
      {QString(70, u'a'), QStringLiteral("K"), QString(64, u'a')},
      {QString(63, u'a') + QStringLiteral("-b"), QStringLiteral("K"), QString(63, u'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(ApiKeyRules::cliAccountName(c.name, c.keyId), c.expected) << c.name.toStdString();
}

TEST(ApiKeyRules, SetUpLinesCheckWhatTheyRunAndStayOutOfTheHistory) {
  // The two digests use different letters, so finding the one made of a in the first line shows
  // that the installer is checked against its own digest and not the package's.
  const QString sha(64, u'a');
  const ApiKeyRules::CliFeed both{QStringLiteral("kestrova-cli.tgz"), sha, QString(64, u'b')};
  const auto steps = ApiKeyRules::cliSteps(QStringLiteral("Laptop"), QStringLiteral("K1"), QStringLiteral("https://kestrova.example/"), both);
  ASSERT_EQ(steps.size(), 5);
  // A shell set to ignore lines that begin with a space leaves these out of its history.
  for (const auto& s : steps) EXPECT_TRUE(s.line.startsWith(u' ')) << s.line.toStdString();
  EXPECT_EQ(steps[0].id, QStringLiteral("apikeys.cli.install"));
  // The server address was given with a slash at its end; the line must still hold a single slash
  // before the path, and the account line below must name the server without one.
  EXPECT_TRUE(steps[0].line.contains(QStringLiteral("https://kestrova.example/download/cli/install.sh -o")));
  // sha256sum -c reads a digest, two spaces and a file name. The && after it lets the installer
  // run only when the check succeeds, which piping the download straight into a shell would not
  // allow.
  EXPECT_TRUE(steps[0].line.contains(sha + QStringLiteral("  kestrova-install.sh\" | sha256sum -c - && sh kestrova-install.sh")));
  EXPECT_FALSE(steps[0].line.contains(QStringLiteral("install.sh | sh")));
  EXPECT_EQ(steps[2].line, QStringLiteral(" kestrova account add --name laptop --server https://kestrova.example --key-stdin"));

  // A feed without a digest loses the line that would run unchecked code.
  const auto bare = ApiKeyRules::cliSteps(QStringLiteral("Laptop"), QStringLiteral("K1"), QStringLiteral("https://kestrova.example"),
                                          {QStringLiteral("f"), std::nullopt, std::nullopt});
  // Without the two digests the two lines ahead of the account line drop out, so five steps become
  // three and the account line moves from index 2 to the front.
  ASSERT_EQ(bare.size(), 3);
  EXPECT_EQ(bare[0].id, QStringLiteral("apikeys.cli.account"));
  // Plain http only to this computer; a digest that is no digest is none.
  EXPECT_TRUE(ApiKeyRules::cliSteps(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("http://kestrova.example"), both).isEmpty());
  // The same feed and http scheme as in the check above; the loopback host alone makes the
  // difference.
  EXPECT_FALSE(ApiKeyRules::cliSteps(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("http://127.0.0.1:9"), both).isEmpty());
  // A malformed digest costs only the digest: the feed itself is still there to be dereferenced. A
  // file name that is not text, as in the next check, leaves no feed at all.
  EXPECT_FALSE(ApiKeyRules::feed({{"file", "x"}, {"sha256", "abc; rm -rf ~"}})->sha256);
  EXPECT_FALSE(ApiKeyRules::feed({{"file", 3}}));
  // Here the address stays as it was given, slash included, unlike in the account line. Each
  // export also starts with a space, and the last one ends with a line break.
  EXPECT_EQ(ApiKeyRules::environment(QStringLiteral("https://s/"), QStringLiteral("kst_K.x")),
            QStringLiteral(" export KESTROVA_SERVER=https://s/\n export KESTROVA_API_KEY=kst_K.x\n"));
}

TEST(ApiKeyRules, KeyRecordsReadLooselyAndRevokedOnesAreNotLive) {
  // The records cover each way a state can arrive: known, missing and unknown.
  const std::vector<nlohmann::json> keys{{{"state", "active"}}, {{"state", "expired"}}, nlohmann::json::object(),
                                         {{"state", "revoked"}}, {{"state", "odd"}}};
  // One of the five is revoked, which leaves four: expired, missing and unknown states still count
  // as live.
  EXPECT_EQ(ApiKeyRules::live(keys), 4);
  // A missing state reads as a key in use, whereas an unknown one gets the label of a revoked key.
  EXPECT_EQ(ApiKeyRules::texts(nlohmann::json::object()).pill, L(QStringLiteral("사용 중")));
  EXPECT_EQ(ApiKeyRules::texts({{"state", "odd"}}).pill, L(QStringLiteral("폐기됨")));
  // An empty list and null differ: the empty list is a key for zero projects, null a key for all
  // of them.
  EXPECT_EQ(ApiKeyRules::texts({{"projects", nlohmann::json::array()}}).projects, L(QStringLiteral("프로젝트 {0}개"), qint64(0)));
  EXPECT_EQ(ApiKeyRules::texts({{"projects", nullptr}}).projects, L(QStringLiteral("모든 프로젝트")));
  EXPECT_EQ(ApiKeyRules::texts({{"expiresOn", nullptr}}).expiry, L(QStringLiteral("만료 없음")));
  // A date that can't be read leaves the placeholder empty instead of showing the raw text.
  EXPECT_EQ(ApiKeyRules::texts({{"expiresOn", "soon"}}).expiry, L(QStringLiteral("{0} 까지"), QString()));
  // The number in items is no record and is dropped; max sent as text is not converted, so the
  // default of 20 stands.
  EXPECT_EQ(ApiKeyRules::list({{"items", {1}}, {"max", "3"}}).items.size(), 0u);
  EXPECT_EQ(ApiKeyRules::list({{"items", {1}}, {"max", "3"}}).max, 20);
}

// ---- The API keys sheet ----

class ApiKeysRoad : public AccountRoad {
protected:
  void SetUp() override {
    // The server serves the command-line client's feed from its downloads folder.
    ASSERT_TRUE(downloads.isValid());
    QDir(downloads.path()).mkpath(QStringLiteral("cli"));
    // This must be set before the base SetUp, which builds the App and the HttpServer from the
    // options.
    options.downloads = downloads.path().toStdString();
    AccountRoad::SetUp();
    setSymbolSource([](const QString& name) { return AppIcons::icon(name); });
    // The account has to exist before the window model can sign in to it below. This raw client is
    // a separate session and is not kept.
    signUpAdmin();
    await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
    // Shortened so that a test can wait for the clipboard to be emptied. The value is static and
    // outlives the fixture, which is why TearDown sets it back.
    SecretBox::clearAfter = std::chrono::milliseconds(300);
  }
  void TearDown() override {
    SecretBox::clearAfter = std::chrono::milliseconds(60000);
    AccountRoad::TearDown();
  }
  // Call this before openSheet, so the feed is in place when the sheet asks for it. The file is
  // closed when it leaves scope, which writes the text out before the method returns.
  void serveFeed(const nlohmann::json& feed) {
    QFile file(downloads.path() + QStringLiteral("/cli/latest.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(feed.dump()));
  }
  // The caller owns the sheet. Held as a local of the test body, it is gone before TearDown drops
  // the model it was built on.
  std::unique_ptr<ApiKeysSheet> openSheet() {
    auto sheet = std::make_unique<ApiKeysSheet>(*model);
    sheet->show();
    return sheet;
  }
  // The form filled and sent by clicks and typing; answers the token shown.
  QString makeKey(ApiKeysSheet& sheet, const QString& name, bool readOnly) {
    click(sheet, "apikeys.add");
    EXPECT_TRUE(until([&] { return find<QWidget>(sheet, "apikeys.draft")->isVisible(); }));
    type(sheet, "apikeys.name", name);
    // For a key that is not read-only the scope is left as the form presets it.
    if (readOnly) click(sheet, "apikeys.scope.READ");
    // Counted before the click, so the wait below can tell a reloaded list from the old one. It
    // needs both the new token and one more record, since the two arrive by separate steps.
    const size_t before = sheet.keys().size();
    click(sheet, "apikeys.create");
    EXPECT_TRUE(until([&] { return sheet.made() && sheet.keys().size() == before + 1; })) << sheet.error().value_or(QString()).toStdString();
    // Answers the token only if the label really shows something; a key made but not displayed
    // comes back as an empty string and fails the caller's check.
    return labelText(sheet, "apikeys.secret").isEmpty() ? QString() : sheet.made()->secret;
  }
  // A folder apart from the server's data folder, removed with the fixture.
  QTemporaryDir downloads;
};

// Follows one key through its whole life, each stage building on the one before: made, copied,
// used, renamed, revoked. The client signed in with the token stays open to the end, so revoking
// is tested on a running session and on a new sign-in.
TEST_F(ApiKeysRoad, AKeyMadeInTheSheetSignsInByItsTokenUntilItIsRevoked) {
  auto sheet = openSheet();
  ASSERT_TRUE(until([&] { return find<QLabel>(*sheet, "apikeys.empty") != nullptr; }));
  EXPECT_FALSE(sheet->cliServed()) << "no feed is served";

  const QString token = makeKey(*sheet, QStringLiteral("  My Laptop (CLI)  "), true);
  // The part after the dot is 32 bytes in unpadded base64url: 256 bits at 6 bits a character need
  // 43 characters.
  static const QRegularExpression shape(QStringLiteral("^kst_[^.]+\\.[A-Za-z0-9_-]{43}$"));
  ASSERT_TRUE(shape.match(token).hasMatch()) << token.toStdString();
  const auto parsed = Wire::parseKeyToken(token.toStdString());
  ASSERT_TRUE(parsed);
  // Derives the public key from the token's scalar, so the check covers the key pair as any holder
  // of the token would rebuild it.
  EXPECT_TRUE(compactY(Wire::P256SigningKey::fromScalar(parsed->scalar).publicKey()));
  ASSERT_EQ(sheet->keys().size(), 1u);
  EXPECT_EQ(sheet->keys()[0].value("name", ""), "My Laptop (CLI)") << "the name is sent trimmed";
  EXPECT_EQ(sheet->keys()[0].value("scope", ""), "READ");
  EXPECT_FALSE(find<QWidget>(*sheet, "apikeys.draft")->isVisible()) << "the form closes";
  // Without a served client the box shows the one-line hint.
  EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("apikeys.cli.hint")), nullptr);
  shots(*sheet, QStringLiteral("apikeys-made"));

  // The copy is the token alone, marked secret, and gone from the clipboard a while later.
  click(*sheet, "apikeys.copy");
  QClipboard* board = QGuiApplication::clipboard();
  EXPECT_EQ(board->text(), token);
  // The hint by which clipboard managers that know it keep an entry out of their history.
  EXPECT_TRUE(board->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
  // Waiting for the empty clipboard before the next copy makes each of the two waits prove the
  // clearing of its own copy.
  ASSERT_TRUE(until([&] { return board->text().isEmpty(); }));
  click(*sheet, "apikeys.copy.env");
  EXPECT_TRUE(board->text().startsWith(QStringLiteral(" export KESTROVA_SERVER=")));
  ASSERT_TRUE(until([&] { return board->text().isEmpty(); }));

  // The command-line client signs in with the token and is limited to reading.
  auto cli = keySignIn(base(), token, network);
  ASSERT_TRUE(cli) << "the token signs in";
  EXPECT_NO_THROW(await(cli->projects()));
  // The session itself works, as the call before showed, so this refusal concerns the keys route.
  EXPECT_THROW(await(cli->call(QStringLiteral("GET"), QStringLiteral("/apikeys"))), ServerError) << "a key session keeps no keys";

  // The list reloads after a rename; the use is recorded.
  const QString keyId = QString::fromStdString(parsed->keyId);
  // Each row's buttons carry the key id in their objectName, which addresses one row whatever the
  // order of the list.
  const std::string renameName = "apikeys.rename." + keyId.toStdString();
  click(*sheet, renameName.c_str());
  type(*sheet, "apikeys.rename", QStringLiteral("Desk"));
  // Return sends the new name; the wait then looks at the sheet's records, not at the field, so it
  // passes once the changed name has reached the list.
  QTest::keyClick(find<QLineEdit>(*sheet, "apikeys.rename"), Qt::Key_Return);
  ASSERT_TRUE(until([&] { return sheet->keys().size() == 1 && sheet->keys()[0].value("name", "") == "Desk"; }));
  // The use comes from the sign-in above. The sheet learns of it through the reload that the
  // rename causes, so this check has to follow both.
  EXPECT_TRUE(sheet->keys()[0].contains("lastUsedOn") && sheet->keys()[0]["lastUsedOn"].is_string());

  // Revoke takes two presses; the key's session ends at once.
  const std::string revokeName = "apikeys.revoke." + keyId.toStdString();
  click(*sheet, revokeName.c_str());
  // The first press only changes the button's text; the record must still be active before the
  // second press sends the request.
  EXPECT_EQ(find<QPushButton>(*sheet, revokeName.c_str())->text(), L(QStringLiteral("정말 폐기")));
  EXPECT_EQ(sheet->keys()[0].value("state", ""), "active");
  click(*sheet, revokeName.c_str());
  ASSERT_TRUE(until([&] { return sheet->keys().size() == 1 && sheet->keys()[0].value("state", "") == "revoked"; }));
  EXPECT_EQ(sheet->live(), 0);
  // This client signed in before the key was revoked, so its refusal shows that the open session
  // was ended too.
  EXPECT_THROW(await(cli->projects()), ServerError);
  EXPECT_FALSE(keySignIn(base(), token, network)) << "a revoked key signs in no more";
  shots(*sheet, QStringLiteral("apikeys-list"));
}

TEST_F(ApiKeysRoad, AServedClientGetsCheckedSetUpLinesAndARefusedKeyKeepsTheForm) {
  const QString sha(64, u'c');
  // The feed carries a digest for the installer and none for the package, so the install line must
  // appear and the npm line must not.
  serveFeed({{"file", "kestrova-cli.tgz"}, {"installSha256", sha.toStdString()}});
  auto sheet = openSheet();
  ASSERT_TRUE(until([&] { return sheet->cliServed(); }));
  // The name has no character an account name can keep, which forces the name made from the key
  // id; the check on the --name argument below relies on it.
  const QString token = makeKey(*sheet, QStringLiteral("내 노트북"), false);
  ASSERT_FALSE(token.isEmpty());
  ASSERT_NE(sheet->findChild<QWidget*>(QStringLiteral("apikeys.cli")), nullptr);
  EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("apikeys.cli.install")), nullptr);
  EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("apikeys.cli.npm")), nullptr) << "the feed has no digest for the package";
  click(*sheet, "apikeys.cli.account");
  const QString line = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(line.startsWith(u' ') && line.endsWith(QStringLiteral(" --key-stdin"))) << line.toStdString();
  // section(u'.', 1) is everything after the first dot, the secret half of the token. The line
  // must not hold it, because the command reads the key from standard input.
  EXPECT_FALSE(line.contains(token.section(u'.', 1)));
  EXPECT_TRUE(line.contains(QStringLiteral("--name kestrova-")));
  shots(*sheet, QStringLiteral("apikeys-cli"));

  // Starting a draft removes the box; a name the server refuses keeps the form and its values.
  click(*sheet, "apikeys.add");
  // The box with the token goes as soon as a new draft starts, so an earlier token is not left
  // beside the form.
  EXPECT_FALSE(sheet->made());
  type(*sheet, "apikeys.name", QString(101, u'n'));
  click(*sheet, "apikeys.create");
  // Waits for the request to end as well as for the error, so the checks below look at a form at
  // rest.
  ASSERT_TRUE(until([&] { return sheet->error().has_value() && !sheet->busy(); }));
  EXPECT_TRUE(find<QWidget>(*sheet, "apikeys.draft")->isVisible());
  EXPECT_EQ(find<QLineEdit>(*sheet, "apikeys.name")->text(), QString(101, u'n'));
  EXPECT_EQ(sheet->keys().size(), 1u);
  // A blank name leaves the button off.
  type(*sheet, "apikeys.name", QStringLiteral(" \t\u3000"));
  // The name typed is a space, a tab and the wide space U+3000: it is not empty, but trimming
  // leaves nothing of it.
  EXPECT_FALSE(find<QPushButton>(*sheet, "apikeys.create")->isEnabled());
}

// ---- The administrators' sheet ----

class AdminRoad : public AccountRoad {
protected:
  void SetUp() override {
    AccountRoad::SetUp();
    setSymbolSource([](const QString& name) { return AppIcons::icon(name); });
    // The order matters: the first member signs up with the start code, and the invites for the
    // other two are issued through that client.
    admin = signUpAdmin();
    bo = signUpMember(QStringLiteral("bo@example.com"), QStringLiteral("보"));
    cy = signUpMember(QStringLiteral("cy@example.com"), QStringLiteral("Cy"));
    await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
    // The wait between the last key and the query. It has to be longer than the gap between
    // simulated keys, or typing three characters would send more than one request.
    AdminSheet::pause = 250;
    MemberPicker::pause = 250;
  }
  // Goes the full way of an invited member: the administrator issues an invite, its code asks for
  // a verification number, and the number is read from the server's outbox. lastNumber takes the
  // latest one, so it must be read before another sign-up asks for its own. The client returned is
  // already signed in, and the invite stays in the list.
  std::shared_ptr<KestrovaClient> signUpMember(const QString& email, const QString& name) {
    const auto invite = await(admin->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                          nlohmann::json{{"email", email.toStdString()}}));
    const auto sent = await(KestrovaClient::signupCode(base(), QString::fromStdString(invite.at("code").get<std::string>()),
                                                       email, &network));
    return await(KestrovaClient::signUp(base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        files->lastNumber(), name, QStringLiteral("a member's password"), &network));
  }
  // Picks the item of a row's action menu, as a click on it.
  void memberAction(AdminSheet& sheet, const QString& login, const char* item) {
    const std::string name = "admin.member." + login.toStdString();
    click(sheet, name.c_str());
    QMenu* menu = nullptr;
    // The menu is looked up again on each pass, since it may not exist until the click has been
    // handled. A failed ASSERT here leaves this helper only; the calling test goes on.
    ASSERT_TRUE(until([&] {
      menu = sheet.findChild<QMenu*>(QStringLiteral("admin.member.menu"));
      return menu && menu->isVisible();
    }));
    QAction* action = menu->findChild<QAction*>(QLatin1String(item));
    ASSERT_TRUE(action && action->isEnabled());
    // The click lands on the menu at the middle of the item, which needs a menu already shown and
    // laid out, hence the wait above.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  }
  std::shared_ptr<KestrovaClient> admin, bo, cy;
};

// Drives the members tab and then the invites tab against the live server. The clients from SetUp
// serve as witnesses: bo and cy are signed in from the start, so a call through them shows whether
// a lock or a reset reached their sessions.
TEST_F(AdminRoad, MembersAreSearchedLockedAndResetAndInvitesShownOnce) {
  AdminSheet sheet(*model);
  sheet.show();
  // Three members are the administrator, bo and cy; the two invites are those that bo and cy used
  // to sign up.
  ASSERT_TRUE(until([&] { return sheet.total() == 3 && sheet.inviteTotal() == 2; }));
  EXPECT_EQ(sheet.asked(QStringLiteral("/admin/members?limit=20&offset=0")), 1);
  EXPECT_EQ(sheet.asked(QStringLiteral("/admin/ai")), 0) << "providers wait for their tab";
  EXPECT_EQ(sheet.summary(), QStringList({L(QStringLiteral("회원 {0}명"), qint64(3)), L(QStringLiteral("사용 {0}"), qint64(3)),
                                          L(QStringLiteral("초대 {0}건"), qint64(2))})
                                 .join(QStringLiteral(" · ")));
  // The own row offers nothing.
  const QString me = model->account().client()->session().member.loginId;
  // An administrator can't lock or reset the account in use from its own row.
  EXPECT_FALSE(find<QToolButton>(sheet, ("admin.member." + me.toStdString()).c_str())->isEnabled());
  shots(sheet, QStringLiteral("admin-members"));

  // Quick typing sends one query.
  const int before = sheet.asked(QStringLiteral("/admin/members"));
  auto* field = find<SearchBox>(sheet, "admin.search")->field();
  field->setFocus();
  // Three keys within one pause must end in a single request for the whole text. The two checks
  // after the wait confirm it: the count rises by one, and the query holds bo%40, the encoded form
  // of bo@.
  QTest::keyClicks(field, QStringLiteral("bo@"));
  ASSERT_TRUE(until([&] { return sheet.members().size() == 1; }));
  EXPECT_EQ(sheet.asked(QStringLiteral("/admin/members")), before + 1);
  EXPECT_EQ(sheet.asked(QStringLiteral("/admin/members?limit=20&offset=0&q=bo%40")), 1);

  // Locking ends the member's session at once; the summary follows.
  const QString boLogin = QString::fromStdString(sheet.members()[0].value("loginId", ""));
  memberAction(sheet, boLogin, "admin.member.lock");
  // The filter is still in place, so the reloaded list has one row, now locked.
  ASSERT_TRUE(until([&] { return !sheet.busy() && sheet.members().size() == 1 && sheet.members()[0].value("status", "") == "LOCKED"; }));
  EXPECT_THROW(await(bo->me()), ServerError);
  // Clears the search by keys, as a user would, which brings back the unfiltered list and a
  // summary that counts the locked member.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  ASSERT_TRUE(until([&] { return sheet.members().size() == 3 && sheet.summary().contains(L(QStringLiteral("잠김 {0}"), qint64(1))); }));

  // A reset shows the temporary password once; it signs in, and the old session is gone.
  std::string cyLoginId;
  // The menu is addressed by login id, which the server assigns, so the row is first found by its
  // address.
  for (const auto& m : sheet.members())
    if (m.value("email", "") == "cy@example.com") cyLoginId = m.value("loginId", "");
  memberAction(sheet, QString::fromStdString(cyLoginId), "admin.member.reset");
  ASSERT_TRUE(until([&] { return sheet.shown().has_value() && !sheet.busy(); }));
  // Tab 0 is the members tab. The value remembers the tab it belongs to, which is what hides it on
  // the invites tab below.
  EXPECT_EQ(sheet.shown()->tab, 0);
  const QString temporary = sheet.shown()->value;
  EXPECT_FALSE(temporary.isEmpty());
  // The client held from SetUp signed in with the old password; the reset must end that session as
  // well as replace the password.
  EXPECT_THROW(await(cy->me()), ServerError);
  EXPECT_NO_THROW(await(KestrovaClient::signIn(base(), QStringLiteral("cy@example.com"), temporary, &network)));
  shots(sheet, QStringLiteral("admin-reset"));

  // An invite's code shows on the invites tab only; the list grows by one.
  click(sheet, "admin.tabs.1");
  EXPECT_EQ(sheet.findChild<SecretBox*>(QStringLiteral("admin.secret"))->isVisible(), false);
  type(sheet, "admin.invite.email", QStringLiteral("  dee@example.com "));
  click(sheet, "admin.invite.issue");
  // Two invites from SetUp and this one make three. Waiting for the total as well as the code
  // ensures that the list has been reloaded before its first row is read.
  ASSERT_TRUE(until([&] { return sheet.shown() && sheet.shown()->tab == 1 && sheet.inviteTotal() == 3; }));
  EXPECT_EQ(sheet.invites()[0].value("email", ""), "dee@example.com") << "the address is sent trimmed";
  EXPECT_FALSE(sheet.invites()[0].contains("code")) << "the list never carries codes";
  EXPECT_TRUE(find<QLineEdit>(sheet, "admin.invite.email")->text().isEmpty());
  shots(sheet, QStringLiteral("admin-invites"));
}

// Covers two races: replies to two list requests that may arrive in either order, and two grants
// made without waiting for the first to be stored.
TEST_F(AdminRoad, TheNewestSearchWinsAndTwoQuickGrantsKeepBoth) {
  const auto made = await(admin->call(QStringLiteral("POST"), QStringLiteral("/admin/ai/providers"),
                                      nlohmann::json{{"name", "Team"}, {"baseUrl", "https://models.example"},
                                                     {"model", "m1"}, {"enabled", true}, {"apiKey", "sk-secret"}}));
  AdminSheet sheet(*model);
  sheet.show();
  ASSERT_TRUE(until([&] { return sheet.total() == 3; }));

  // Two filters in a row: whichever reply comes last, the list is the newest filter's.
  click(sheet, "admin.status.LOCKED");
  // The second filter is clicked with no wait after the first, so both requests may be on their
  // way together.
  click(sheet, "admin.status.");
  // Makes sure the LOCKED request was really sent; had it been skipped, the check on the final
  // list would prove nothing.
  ASSERT_TRUE(until([&] { return sheet.asked(QStringLiteral("/admin/members?limit=20&offset=0&status=LOCKED")) == 1; }));
  // With no request left open, a late reply has had its chance to replace the list. Nobody is
  // locked in this test, so a LOCKED reply that won would leave zero members instead of three.
  ASSERT_TRUE(until([&] { return sheet.membersLoading() == 0; }));
  EXPECT_EQ(sheet.total(), 3);
  EXPECT_EQ(sheet.members().size(), 3u);

  click(sheet, "admin.tabs.2");
  ASSERT_TRUE(until([&] { return sheet.providers().size() == 1; }));
  EXPECT_EQ(sheet.asked(QStringLiteral("/admin/ai/providers")), 1);
  // Searches the whole record as text, so the key would be found under any field name.
  EXPECT_EQ(sheet.providers()[0].dump().find("sk-secret"), std::string::npos);

  // Opens the picker for the provider named Team and clicks the member with the given address. The
  // picker must be loaded first, since the offered members come from its list. FAIL is reached
  // when no offered member matches.
  auto pick = [&](const QString& email) {
    click(sheet, "admin.ai.grant.Team");
    MemberPicker* picker = nullptr;
    ASSERT_TRUE(until([&] {
      picker = sheet.findChild<MemberPicker*>();
      return picker && picker->isVisible() && picker->loaded();
    }));
    for (const auto& m : picker->offered())
      if (m.value("email", "") == email.toStdString()) {
        const std::string row = "admin.ai.pick." + m.value("loginId", "");
        QTest::mouseClick(find<QAbstractButton>(*picker, row.c_str()), Qt::LeftButton);
        return;
      }
    FAIL() << "not offered: " << email.toStdString();
  };
  shots(sheet, QStringLiteral("admin-providers"));
  pick(QStringLiteral("bo@example.com"));
  // Follows the first pick without waiting for its save. If the second grant were built from the
  // member list as it was before the first, it would replace bo with cy and one id would remain.
  pick(QStringLiteral("cy@example.com"));
  ASSERT_TRUE(until([&] {
    return !sheet.busy() && sheet.providers().size() == 1 && sheet.providers()[0]["memberIds"].size() == 2;
  }));
  // Asks the server directly, so the result does not rest on what the sheet believes it saved.
  const auto stored = await(admin->call(QStringLiteral("GET"), QStringLiteral("/admin/ai/providers")));
  EXPECT_EQ(stored["items"][0]["memberIds"].size(), 2u) << "both grants are kept";
  shots(sheet, QStringLiteral("admin-grants"));
  (void)made;
}

// Walks one provider through a refused save, a good one, an edit without the key and a move to
// another host. After the saves, the server's own answer is read through the raw client and
// compared with what the form did.
TEST_F(AdminRoad, AProviderIsAddedThroughTheFormAndARefusedSaveKeepsWhatWasTyped) {
  AdminSheet sheet(*model);
  sheet.show();
  click(sheet, "admin.tabs.2");
  // Waits for the text of the empty list, so the form is opened on a tab that has finished
  // loading.
  ASSERT_TRUE(until([&] { return sheet.asked(QStringLiteral("/admin/ai/providers")) == 1 && !sheet.findChild<QLabel*>(QStringLiteral("admin.ai.none"))->text().isEmpty(); }));
  click(sheet, "admin.ai.add");
  ASSERT_TRUE(until([&] { return sheet.findChild<QWidget*>(QStringLiteral("ai.form")) && find<QWidget>(sheet, "ai.form")->isVisible(); }));
  EXPECT_FALSE(find<QWidget>(sheet, "admin.ai.add")->isVisible()) << "one form at a time";
  type(sheet, "ai.form.name", QStringLiteral("Team"));
  type(sheet, "ai.form.model", QStringLiteral("m1"));
  type(sheet, "ai.form.key", QStringLiteral("sk-typed-secret"));
  // Plain http to another computer: the server refuses it, and the form keeps its values.
  type(sheet, "ai.form.baseUrl", QStringLiteral("http://models.example"));
  click(sheet, "ai.form.save");
  // The refusal has to leave the form open with its fields filled, the key among them, so that
  // correcting the address is enough to save again.
  ASSERT_TRUE(until([&] { return sheet.error().has_value() && !sheet.busy(); }));
  ASSERT_NE(sheet.findChild<QWidget*>(QStringLiteral("ai.form")), nullptr);
  EXPECT_EQ(find<QLineEdit>(sheet, "ai.form.name")->text(), QStringLiteral("Team"));
  EXPECT_EQ(find<QLineEdit>(sheet, "ai.form.key")->text(), QStringLiteral("sk-typed-secret"));
  shots(sheet, QStringLiteral("admin-provider-form"));

  type(sheet, "ai.form.baseUrl", QStringLiteral("https://models.example"));
  click(sheet, "ai.form.save");
  ASSERT_TRUE(until([&] { return sheet.providers().size() == 1 && !sheet.busy(); })) << sheet.error().value_or(QString()).toStdString();
  // The list and the form change in separate steps, so the closing gets a wait of its own.
  EXPECT_TRUE(until([&] { return sheet.findChild<QWidget*>(QStringLiteral("ai.form")) == nullptr; })) << "a stored provider closes the form";
  EXPECT_TRUE(find<QWidget>(sheet, "admin.ai.add")->isVisible());
  const auto stored = await(admin->call(QStringLiteral("GET"), QStringLiteral("/admin/ai/providers")));
  EXPECT_EQ(stored["items"][0].value("hasKey", false), true);
  // The reply says that a key is stored through hasKey; its text must not appear anywhere in the
  // answer.
  EXPECT_EQ(stored.dump().find("sk-typed-secret"), std::string::npos) << "the key is never answered";

  // Opening it again starts without the key; the switch hides it from members.
  click(sheet, "admin.ai.edit.Team");
  // The form can't show the stored key, so an empty field means "unchanged" when saving, as the
  // hasKey check after this save confirms.
  EXPECT_TRUE(find<QLineEdit>(sheet, "ai.form.key")->text().isEmpty());
  ASSERT_TRUE(until([&] { return find<QWidget>(sheet, "ai.form.enabled")->isVisible(); }));
  click(sheet, "ai.form.enabled");
  click(sheet, "ai.form.save");
  // The default of true makes a record without the field fail the condition, so the wait ends only
  // on an explicit false.
  ASSERT_TRUE(until([&] { return sheet.providers().size() == 1 && !sheet.busy() && sheet.providers()[0].value("enabled", true) == false; }))
      << sheet.error().value_or(QString()).toStdString() << " " << sheet.providers()[0].dump();
  const auto after = await(admin->call(QStringLiteral("GET"), QStringLiteral("/admin/ai/providers")));
  EXPECT_EQ(after["items"][0].value("hasKey", false), true) << "a save without a typed key keeps the stored one";

  // Another host with no key typed: the stored key does not go there. The save is refused in
  // words that ask for the key, the form keeps what was typed, and nothing changed on the server.
  click(sheet, "admin.ai.edit.Team");
  ASSERT_TRUE(until([&] { return sheet.findChild<QWidget*>(QStringLiteral("ai.form")) != nullptr; }));
  type(sheet, "ai.form.baseUrl", QStringLiteral("https://elsewhere.example"));
  click(sheet, "ai.form.save");
  const QString again = QStringLiteral("주소를 다른 곳으로 바꾸면 저장된 API 키는 그곳에 보내지 않습니다. 키를 다시 넣어 주세요.");
  ASSERT_TRUE(until([&] { return sheet.error().has_value() && !sheet.busy(); }));
  auto* foot = find<ClampedLabel>(sheet, "foot.error");
  ASSERT_NE(foot, nullptr);
  // The error is set in the sheet before its label need be on screen, so visibility is waited for
  // separately.
  EXPECT_TRUE(until([&] { return foot->isVisible(); }));
  EXPECT_EQ(foot->text(), again);
  EXPECT_EQ(find<QLineEdit>(sheet, "ai.form.baseUrl")->text(), QStringLiteral("https://elsewhere.example"));
  // Both values are read from the server: the old address and the stored key must be untouched by
  // the refused save.
  const auto kept = await(admin->call(QStringLiteral("GET"), QStringLiteral("/admin/ai/providers")));
  EXPECT_EQ(kept["items"][0].value("baseUrl", ""), "https://models.example");
  EXPECT_EQ(kept["items"][0].value("hasKey", false), true);
  shots(sheet, QStringLiteral("admin-provider-key-again"));
  // With the key typed again the move is saved and the form closes.
  type(sheet, "ai.form.key", QStringLiteral("sk-for-elsewhere"));
  click(sheet, "ai.form.save");
  // A closed form is the sign of a stored provider; on a timeout the sheet's error text is printed
  // to tell why.
  ASSERT_TRUE(until([&] { return sheet.findChild<QWidget*>(QStringLiteral("ai.form")) == nullptr && !sheet.busy(); }))
      << sheet.error().value_or(QString()).toStdString();
  const auto moved = await(admin->call(QStringLiteral("GET"), QStringLiteral("/admin/ai/providers")));
  EXPECT_EQ(moved["items"][0].value("baseUrl", ""), "https://elsewhere.example");
  EXPECT_EQ(moved["items"][0].value("hasKey", false), true);
}
