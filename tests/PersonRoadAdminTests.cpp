// A person's road to the account menu's sheets: API keys… makes a key that the server keeps, and
// the administrators' entry (there for the first member, an administrator) lists that member.
#include "PersonRoad.h"

#include "KestrovaServer/Words.h"

#include <QDialog>
#include <QMenu>
#include <QToolButton>

namespace {

// The account menu's item of that objectName, as a person picks it.
void accountItem(QWidget& window, const char* name) {
  auto* account = window.findChild<QToolButton*>(QStringLiteral("account.menu"));
  ASSERT_TRUE(account && account->menu());
  for (QAction* a : account->menu()->actions())
    if (a->objectName() == QLatin1String(name)) {
      ASSERT_TRUE(a->isEnabled()) << name;
      a->trigger();
      return;
    }
  FAIL() << "the account menu has no " << name;
}

} // namespace

TEST_F(PersonRoad, TheAccountMenuOpensTheKeysAndTheAdministratorsSheets) {
  launch();
  signUp();

  accountItem(window(), "account.apiKeys");
  QDialog* keys = nullptr;
  ASSERT_TRUE(until([&] { return (keys = shownDialog("apikeys.sheet")) != nullptr; })) << why();
  click("apikeys.add", keys);
  type("apikeys.name", QStringLiteral("Road laptop"), keys);
  click("apikeys.create", keys);
  ASSERT_TRUE(until([&] { return keys->findChild<QWidget*>(QStringLiteral("apikeys.made")) != nullptr; })) << why();
  const auto stored = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/apikeys")));
  ASSERT_EQ(stored["items"].size(), 1u);
  EXPECT_EQ(stored["items"][0].value("name", ""), "Road laptop");
  shot(QStringLiteral("apikeys"), keys);
  // Revoking the new key (two presses) takes its one-time box away with the secret in it.
  const std::string made = "apikeys.revoke." + stored["items"][0].value("keyId", std::string());
  click(made.c_str(), keys);
  click(made.c_str(), keys);
  ASSERT_TRUE(until([&] { return keys->findChild<QWidget*>(QStringLiteral("apikeys.made")) == nullptr; })) << why();
  const auto revoked = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/apikeys")));
  ASSERT_EQ(revoked["items"].size(), 1u);
  EXPECT_EQ(revoked["items"][0].value("state", ""), "revoked") << revoked.dump();
  QTest::keyClick(keys, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !shownDialog("apikeys.sheet") && !model().dialog(); }));

  accountItem(window(), "account.admin");
  QDialog* admin = nullptr;
  ASSERT_TRUE(until([&] { return (admin = shownDialog("admin.sheet")) != nullptr; })) << why();
  const std::string own = "admin.row." + raw->session().member.loginId.toStdString();
  ASSERT_TRUE(until([&] { return admin->findChild<QWidget*>(QString::fromStdString(own)) != nullptr; })) << why();
  shot(QStringLiteral("admin"), admin);
  QTest::keyClick(admin, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !shownDialog("admin.sheet") && !model().dialog(); }));
}
