// The person's road through sharing: the owner opens a project file, chooses File ▸ Share…, finds
// members by typing, shares the whole project and one diagram, looks at the list in light and
// dark, and takes a share back. What counts is what the server then stores.
#include "PersonRoad.h"

#include "Main/ShareSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QToolButton>
#include <QUrlQuery>

using kestrova::Json;

namespace {

class PersonRoadShare : public PersonRoad {
protected:
  // A further member, invited by the administrator (the person) and signed up.
  void member(const QString& address, const QString& name) {
    const auto invite = await(serverClient()->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                                   Json{{"email", address.toStdString()}}));
    const auto sent = await(KestrovaClient::signupCode(
        server->base(), QString::fromStdString(invite.at("code").get<std::string>()), address, &network));
    await(KestrovaClient::signUp(server->base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                 server->lastNumber(), name, QStringLiteral("a member's password"), &network));
  }

  // The shares the server holds for the project.
  QList<Json> stored(const QString& projectId) {
    const Json data = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/projects/") + projectId + QStringLiteral("/shares")));
    QList<Json> out;
    for (const Json& item : data.at("items")) out.append(item);
    return out;
  }

  ShareSheet* openSheet() {
    menu("file.share");
    ShareSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<ShareSheet*>()) && sheet->isVisible(); })) << why();
    return sheet;
  }

  // Keys typed one at a time into the focused recipient field, `gapMs` apart.
  // Returns the longest time that really passed between two keys (a loaded machine stretches it).
  qint64 typeSlowly(ShareSheet& sheet, const QString& text, int gapMs) {
    auto* field = sheet.findChild<QLineEdit*>(QStringLiteral("share.email.field"));
    EXPECT_TRUE(field);
    if (!field) return 0;
    QTest::mouseClick(field, Qt::LeftButton);
    qint64 longest = 0;
    QElapsedTimer since;
    for (QChar c : text) {
      if (since.isValid()) longest = std::max(longest, since.elapsed());
      QTest::keyClick(field, c.toLatin1());
      since.start();
      QTest::qWait(gapMs);
    }
    return longest;
  }

  int rows(ShareSheet& sheet) {
    int n = 0;
    while (sheet.findChild<QWidget*>(QStringLiteral("share.row.%1").arg(n)) &&
           sheet.findChild<QWidget*>(QStringLiteral("share.row.%1").arg(n))->isVisible())
      ++n;
    return n;
  }
};

} // namespace

TEST_F(PersonRoadShare, TheOwnerSharesFindsMembersAndTakesAShareBack) {
  launch();
  signUp();
  member(QStringLiteral("bora@example.com"), QStringLiteral("Bora Kim"));
  member(QStringLiteral("borim@example.com"), QStringLiteral("Borim Lee"));
  member(QStringLiteral("chul@example.com"), QStringLiteral("Chul Park"));
  openFile(sample);
  ASSERT_TRUE(until([&] { return model().scene() && canvas(); })) << why();
  const QString diagram = *model().diagramId();

  // Share puts the file on the server first, then shows the sheet for the owner.
  ShareSheet* sheet = openSheet();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(model().opened() && model().opened()->access.contains(QStringLiteral("owner")));
  const QString project = model().opened()->id;
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("share.row.0")) == nullptr; }));

  // Keys 0.1 s apart: one search, for the whole text; both "bor…" members.
  QStringList searched;
  const auto counting = QObject::connect(account->network(), &QNetworkAccessManager::finished, [&](QNetworkReply* r) {
    if (r->url().path().endsWith(QLatin1String("/members"))) searched << QUrlQuery(r->url()).queryItemValue(QStringLiteral("q"));
  });
  const qint64 longestGap = typeSlowly(*sheet, QStringLiteral("bor"), 100);
  ASSERT_TRUE(until([&] {
    auto* b = sheet->findChild<QAbstractButton*>(QStringLiteral("share.pick.bora@example.com"));
    return b && b->isVisible();
  }));
  QTest::qWait(ShareSheet::searchPauseMs * 2);
  QObject::disconnect(counting);
  if (longestGap < ShareSheet::searchPauseMs) EXPECT_EQ(searched, QStringList{QStringLiteral("bor")});
  else EXPECT_EQ(searched.value(searched.size() - 1), QStringLiteral("bor")) << "keys came " << longestGap << " ms apart";
  EXPECT_TRUE(sheet->findChild<QAbstractButton*>(QStringLiteral("share.pick.borim@example.com")));
  EXPECT_FALSE(sheet->findChild<QAbstractButton*>(QStringLiteral("share.pick.admin@example.com"))) << "never oneself";
  shot(QStringLiteral("share-suggestions"), sheet);
  click("share.pick.bora@example.com", sheet);
  EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("share.email.field"))->text(), QStringLiteral("bora@example.com"));
  QTest::qWait(ShareSheet::searchPauseMs * 2);
  EXPECT_FALSE(sheet->findChild<QAbstractButton*>(QStringLiteral("share.pick.borim@example.com")) &&
               sheet->findChild<QAbstractButton*>(QStringLiteral("share.pick.borim@example.com"))->isVisible())
      << "a picked member hides the suggestions";

  // Edit brings saving to the owner along; the whole project goes to Bora.
  click("share.perm.edit", sheet);
  EXPECT_TRUE(sheet->findChild<QCheckBox*>(QStringLiteral("share.perm.saveOwner"))->isChecked());
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("share.hint"))->isVisible());
  click("share.submit", sheet);
  ASSERT_TRUE(until([&] { return stored(project).size() == 1; }));
  {
    const Json b = stored(project)[0];
    EXPECT_EQ(b["granteeEmail"], "bora@example.com");
    EXPECT_TRUE(b["diagramId"].is_null());
    EXPECT_EQ(b["edit"], true);
    EXPECT_EQ(b["saveOwner"], true);
  }
  ASSERT_TRUE(until([&] { return rows(*sheet) == 1; }));
  EXPECT_TRUE(sheet->findChild<QLineEdit*>(QStringLiteral("share.email.field"))->text().isEmpty());
  EXPECT_FALSE(sheet->findChild<QCheckBox*>(QStringLiteral("share.perm.edit"))->isChecked());

  // One diagram to Chul: edit cannot be ticked, and the diagram in view is the one sent.
  type("share.email.field", QStringLiteral("chul@example.com"), sheet);
  click("share.perm.edit", sheet);
  click("share.scope.1", sheet);
  EXPECT_FALSE(sheet->findChild<QCheckBox*>(QStringLiteral("share.perm.edit"))->isEnabled());
  EXPECT_FALSE(sheet->findChild<QCheckBox*>(QStringLiteral("share.perm.edit"))->isChecked());
  EXPECT_TRUE(sheet->findChild<QComboBox*>(QStringLiteral("share.diagram"))->isVisible());
  click("share.perm.print", sheet);
  click("share.submit", sheet);
  // The sheet empties the field once the server's answer is in: only then is the next one typed.
  ASSERT_TRUE(until([&] { return stored(project).size() == 2 && rows(*sheet) == 2; }));
  for (const Json& s : stored(project)) {
    if (s["granteeEmail"] != "chul@example.com") continue;
    EXPECT_EQ(s["diagramId"], diagram.toStdString());
    EXPECT_EQ(s["edit"], false);
    EXPECT_EQ(s["saveOwner"], false);
    EXPECT_EQ(s["print"], true);
  }

  // The whole project to Borim, to read.
  click("share.scope.0", sheet);
  type("share.email.field", QStringLiteral("borim@example.com"), sheet);
  click("share.submit", sheet);
  ASSERT_TRUE(until([&] { return stored(project).size() == 3 && rows(*sheet) == 3; }));
  shot(QStringLiteral("share-light"), sheet);

  // Dark: the sheet closed, the toolbar's theme turned to dark, the sheet opened again.
  click("share.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ShareSheet*>(); }));
  const QPalette before = QApplication::palette();
  for (int i = 0; i < 3 && QApplication::palette().color(QPalette::Window).lightness() > 100; ++i) {
    QTest::mouseClick(window().findChild<QToolButton*>(QStringLiteral("theme")), Qt::LeftButton);
    QTest::qWait(50);
  }
  ASSERT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  sheet = openSheet();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return rows(*sheet) == 3; }));
  shot(QStringLiteral("share-dark"), sheet);

  // Revoking the last row sends it at once and shows the list again.
  auto* last = sheet->findChild<QWidget*>(QStringLiteral("share.row.2"));
  ASSERT_TRUE(last);
  auto* revoke = last->findChild<QAbstractButton*>(QStringLiteral("share.revoke"));
  ASSERT_TRUE(revoke);
  QTest::mouseClick(revoke, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return stored(project).size() == 2 && rows(*sheet) == 2; }));
  for (const Json& s : stored(project)) EXPECT_NE(s["granteeEmail"], "borim@example.com");
  click("share.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ShareSheet*>(); }));

  // The ribbon's Share opens the same sheet, with the list as the server holds it.
  QAbstractButton* tile = nullptr;
  ASSERT_TRUE(until([&] {
    tile = window().findChild<QAbstractButton*>(QStringLiteral("ribbon.공유"));
    return tile && tile->isVisible() && tile->isEnabled();
  }));
  QTest::mouseClick(tile, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ShareSheet*>()) && sheet->isVisible() && rows(*sheet) == 2; }));
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !window().findChild<ShareSheet*>(); })) << "Escape closes the sheet";
}
