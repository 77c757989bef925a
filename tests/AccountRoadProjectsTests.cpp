// The server projects sheet against the real server with two members: the four tabs and their
// counts, searches by word and #tag, a sort that holds in a new sheet, moving to the trash with
// its report and Undo, deleting a shared project, emptying the trash, the tag editor saving and
// failing, and opening in a new window. Rows are clicked where the list draws their buttons.
#include "AccountRoad.h"

#include "Projects/ServerProjectsSheet.h"
#include "Views/TagEditor.h"

#include "KestrovaServer/Words.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Serialises the sample project afresh on each call. The cast is there because the vector holds
// uint8_t while QByteArray takes char, and the constructor copies the bytes, so the result stays
// valid after the local vector is gone.
QByteArray sampleBytes() {
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::sampleProject());
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Gives each test the same start. The first member owns Alpha and Beta, with Beta shared out, and
// has Gamma in the trash; the second member owns one plan, shared with the first. The counts and
// row lists in the tests follow from this, so a project added here changes their numbers.
class ProjectsSheetRoad : public AccountRoad {
protected:
  void SetUp() override {
    AccountRoad::SetUp();
    admin = signUpAdmin();
    // Needs `admin` to be set already, because the invite for the second member is made through
    // that client.
    bo = signUpMember(QStringLiteral("bo@example.com"), QStringLiteral("보"));
    adminId = await(admin->me()).memberId;
    boId = await(bo->me()).memberId;
    // All four uploads carry the same bytes; only the ids and names tell the projects apart.
    alpha = await(admin->upload(sampleBytes(), QStringLiteral("alpha.vpp"), QStringLiteral("Alpha"))).projectId;
    beta = await(admin->upload(sampleBytes(), QStringLiteral("beta.vpp"), QStringLiteral("Beta"))).projectId;
    gamma = await(admin->upload(sampleBytes(), QStringLiteral("gamma.vpp"), QStringLiteral("Gamma"))).projectId;
    boPlan = await(bo->upload(sampleBytes(), QStringLiteral("plan.vpp"), QStringLiteral("Bo plan"))).projectId;
    // "Work" here and "work" on Beta differ only in case on purpose: the tag filter has to treat
    // them as one tag.
    await(admin->setTags(alpha, {QStringLiteral("Work"), QStringLiteral("db")}));
    await(admin->setTags(beta, {QStringLiteral("work")}));
    // Milliseconds since the epoch, one value stamped on both shares.
    const auto now = std::int64_t(QDateTime::currentMSecsSinceEpoch());
    // Beta shared with the second member, and the second member's plan shared with the first.
    app->projects().share(beta.toStdString(), {boId.toStdString(), "", true, true, true, false, true, now});
    // Both shares are written straight into the server's project store instead of through a client
    // call, hence the std::string ids and the time passed by hand.
    app->projects().share(boPlan.toStdString(), {adminId.toStdString(), "", true, false, false, false, false, now});
    await(admin->trashProject(gamma));
    // The window's account signs in last, in a session separate from the `admin` client, so
    // projects, tags, shares and trash are in place before the application loads its lists.
    await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  }

  std::shared_ptr<KestrovaClient> signUpMember(const QString& email, const QString& name) {
    // A sign-up takes three calls in a fixed order: the admin makes an invite for the address, the
    // invite's code is traded for a verifyId while a number goes out, and both together make the
    // account. lastNumber() has to be read after the second call has finished and before another
    // sign-up sends a newer number.
    const auto invite =
        await(admin->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"), nlohmann::json{{"email", email.toStdString()}}));
    const auto sent = await(KestrovaClient::signupCode(base(), QString::fromStdString(invite.at("code").get<std::string>()),
                                                       email, &network));
    return await(KestrovaClient::signUp(base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        files->lastNumber(), name, QStringLiteral("a member's password"), &network));
  }

  // A sheet over a window, shown, with its first refresh done.
  std::unique_ptr<ServerProjectsSheet> sheet() {
    // The callback records each window target in `opened` instead of opening a window, so the
    // tests can inspect what was asked for.
    auto s = std::make_unique<ServerProjectsSheet>(*model, [this](const WindowTarget& t) { opened.append(t); }, &host);
    s->show();
    EXPECT_TRUE(until([&] { return !s->loading(); }));
    // Lets events still queued after the refresh run before a test reads rows or clicks them.
    QApplication::processEvents();
    return s;
  }

  // A left click where the list draws that part of a row.
  void press(ServerProjectsSheet& s, const QString& part) {
    QApplication::processEvents();
    // A row's buttons are painted by the list and are not widgets, so they are located by part
    // name, such as "projects.trash." followed by the id, and the click goes to the viewport. A
    // part that is not drawn fails here with its name; the assertion leaves only this helper.
    const auto rect = s.list()->partRect(part);
    ASSERT_TRUE(rect.has_value()) << part.toStdString();
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, {}, rect->center());
  }
  void tab(ServerProjectsSheet& s, const char* raw) {
    // "trash" becomes "projects.tab.trash". The temporary byte array lives until the whole call
    // ends, so the pointer stays valid during the click.
    click(s, (QByteArray("projects.tab.") + raw).constData());
    QApplication::processEvents();
  }
  QStringList rowIds(ServerProjectsSheet& s) {
    QStringList out;
    // Keeps the order in which the list holds its rows, which is what lets the sort checks compare
    // whole lists. Message rows carry no project and are left out.
    for (const ProjectRow& r : s.list()->rows()->rows())
      if (!r.isMessage()) out.append(r.id());
    return out;
  }
  QStringList messages(ServerProjectsSheet& s) {
    QStringList out;
    // The isMessage() check comes first because std::get throws when the row holds something other
    // than a string.
    for (const ProjectRow& r : s.list()->rows()->rows())
      if (r.isMessage()) out.append(std::get<QString>(r.item));
    return out;
  }
  // The confirmation of that name once shown: its text, then the button of that role clicked.
  QString confirm(const char* name, bool ok = true) {
    QMessageBox* box = nullptr;
    // The box is looked for among the top-level windows and must be visible as well as named. When
    // several match, the last one found is taken.
    EXPECT_TRUE(until([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->objectName() == QLatin1String(name) && b->isVisible()) box = b;
      return box != nullptr;
    }));
    // An empty text makes the caller's contains() checks fail instead of dereferencing a null box.
    if (!box) return {};
    // Read before the click, since the answer may close the box and take its texts with it.
    const QString text = box->text() + QLatin1Char('\n') + box->informativeText();
    // The buttons are named after their box: "projects.confirmTrash" has
    // "projects.confirmTrash.ok" and "projects.confirmTrash.cancel".
    auto* button = box->findChild<QAbstractButton*>(QString::fromLatin1(name) + (ok ? QStringLiteral(".ok") : QStringLiteral(".cancel")));
    EXPECT_NE(button, nullptr);
    if (button) QTest::mouseClick(button, Qt::LeftButton);
    return text;
  }
  // The row menu's item, clicked in the popup.
  void menuItem(const char* name) {
    QMenu* menu = nullptr;
    // The assignment inside the condition keeps the popup for the lines below once it has
    // appeared.
    ASSERT_TRUE(until([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    // A menu action is not a widget, so the click goes to the menu at the place where it lays out
    // that action. This takes the menu's own mouse handling, which action->trigger() would skip.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  }
  bool serverHas(const std::vector<ProjectItem>& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&](const ProjectItem& p) { return p.projectId == id; });
  }

  QWidget host;
  std::shared_ptr<KestrovaClient> admin, bo;
  QString adminId, boId, alpha, beta, gamma, boPlan;
  QList<WindowTarget> opened;
};

TEST_F(ProjectsSheetRoad, TheFourTabsCountSearchAndRememberTheSort) {
  auto s = sheet();
  EXPECT_EQ(s->tabs().size(), 4);
  // The counts add up to five over four projects because Beta is counted twice, among the member's
  // own files and among those shared out. Gamma is in the trash and so is missing from the first
  // count.
  EXPECT_EQ(s->count(ProjectTab::mine), 2);
  EXPECT_EQ(s->count(ProjectTab::sharing), 1);
  EXPECT_EQ(s->count(ProjectTab::shared), 1);
  EXPECT_EQ(s->count(ProjectTab::trash), 1);
  AccountRoad::shots(*s, QStringLiteral("projects-mine"));
  EXPECT_EQ(rowIds(*s).size(), 2);

  type(*s, "projects.search", QStringLiteral("#db"));
  EXPECT_EQ(rowIds(*s), QStringList{alpha});
  // Without the # the word is matched against the name; part of it is enough, and "bet" finds
  // "Beta" despite the capital.
  type(*s, "projects.search", QStringLiteral("bet"));
  EXPECT_EQ(rowIds(*s), QStringList{beta});
  type(*s, "projects.search", QStringLiteral("#nothing"));
  // A search without hits leaves one message row, which quotes the text as typed, # included.
  EXPECT_EQ(messages(*s), QStringList{L(QStringLiteral("「{0}」와 맞는 파일이 없습니다."), QStringLiteral("#nothing"))});
  // Blanks alone count as no search, so both rows return.
  type(*s, "projects.search", QStringLiteral("   "));
  EXPECT_EQ(rowIds(*s).size(), 2);

  // A tag of the bar filters; the chip of the same tag in another case lifts it.
  click(*s, "tagbar.work");
  // Both rows pass, one tagged "Work" and the other "work".
  EXPECT_EQ(rowIds(*s).size(), 2);
  click(*s, "tagbar.db");
  EXPECT_EQ(rowIds(*s), QStringList{alpha});
  // The chip drawn in Alpha's own row acts on the same filter as the tag bar, so pressing it
  // brings Beta back.
  press(*s, QStringLiteral("rowtag.") + alpha + QStringLiteral(".db"));
  EXPECT_EQ(rowIds(*s).size(), 2);

  // The sort by name, A to Z, holds in a new sheet and a new settings instance.
  click(*s, "projects.sort.name");
  EXPECT_EQ(rowIds(*s), (QStringList{alpha, beta}));
  click(*s, "projects.sortdir");
  EXPECT_EQ(rowIds(*s), (QStringList{beta, alpha}));
  // The first sheet is destroyed and the settings are synced before the next sheet is built, so
  // the order found there can only come from what was stored.
  s.reset();
  QSettings().sync();
  auto again = sheet();
  // The false stands for descending, matching Beta before Alpha.
  EXPECT_EQ(again->sort(), (FileList::Sort{QStringLiteral("name"), false}));
  EXPECT_EQ(rowIds(*again), (QStringList{beta, alpha}));

  tab(*again, "sharing");
  EXPECT_EQ(rowIds(*again), QStringList{beta});
  AccountRoad::shots(*again, QStringLiteral("projects-sharing"));
  tab(*again, "shared");
  EXPECT_EQ(rowIds(*again), QStringList{boPlan});
  AccountRoad::shots(*again, QStringLiteral("projects-shared"));
  tab(*again, "trash");
  EXPECT_EQ(rowIds(*again), QStringList{gamma});
  AccountRoad::shots(*again, QStringLiteral("projects-trash"));
}

TEST_F(ProjectsSheetRoad, MovingToTheTrashReportsTheDaysAndUndoRestores) {
  auto s = sheet();
  press(*s, QStringLiteral("projects.trash.") + alpha);
  const QString asked = confirm("projects.confirmTrash");
  EXPECT_TRUE(asked.contains(QStringLiteral("Alpha")));
  ASSERT_TRUE(until([&] { return s->done().has_value(); }));
  // The number of days comes from the account, so the expected sentence holds for whatever period
  // is in force.
  const auto days = account->trashDays();
  ASSERT_TRUE(days.has_value());
  EXPECT_EQ(s->done()->text, L(QStringLiteral("「{0}」을(를) 휴지통으로 옮겼습니다 — {1}일 뒤 지워집니다."), QStringLiteral("Alpha"), *days));
  // Asked through the separate admin client, so this checks the server's state and not the lists
  // the sheet shows.
  EXPECT_FALSE(serverHas(await(admin->projects()), alpha));
  EXPECT_TRUE(find<QLabel>(*s, "projects.report")->isVisible());
  AccountRoad::shots(*s, QStringLiteral("projects-report"));
  click(*s, "projects.undo");
  ASSERT_TRUE(until([&] { return s->count(ProjectTab::mine) == 2; }));
  EXPECT_TRUE(serverHas(await(admin->projects()), alpha));

  // Restored from the trash tab instead, the report of the move goes with it.
  press(*s, QStringLiteral("projects.trash.") + alpha);
  confirm("projects.confirmTrash");
  // Waits for the report and for the count to fall from 2 to 1, so the trash tab is opened only
  // when the lists show the move too.
  ASSERT_TRUE(until([&] { return s->done().has_value() && s->count(ProjectTab::mine) == 1; }));
  tab(*s, "trash");
  press(*s, QStringLiteral("trash.restore.") + alpha);
  // Checked without waiting: the report goes with the click itself, while the restored row needs
  // the wait below.
  EXPECT_FALSE(s->done().has_value());
  EXPECT_FALSE(find<QLabel>(*s, "projects.report")->isVisible());
  ASSERT_TRUE(until([&] { return s->count(ProjectTab::mine) == 2; }));
  EXPECT_TRUE(serverHas(await(admin->projects()), alpha));
}

TEST_F(ProjectsSheetRoad, DeletingASharedProjectTellsWhoLosesItAndEmptyingCountsTheTrash) {
  auto s = sheet();
  press(*s, QStringLiteral("projects.menu.") + beta);
  menuItem("projects.rowmenu.delete");
  const QString asked = confirm("projects.confirmDelete");
  // The 1 is the second member, the only one Beta is shared with.
  EXPECT_TRUE(asked.contains(L(QStringLiteral(" 공유받은 {0}명도 더는 열 수 없습니다."), 1))) << asked.toStdString();
  ASSERT_TRUE(until([&] { return s->count(ProjectTab::mine) == 1; }));
  const auto boShared = await(bo->shared());
  // Beta was the only project this member had been given, so the whole list has to be empty.
  EXPECT_TRUE(boShared.empty()) << "the second member no longer has the project";

  tab(*s, "trash");
  click(*s, "trash.empty");
  const QString emptying = confirm("trash.confirmEmpty");
  // Still one file, Gamma: deleting Beta removed it outright without passing through the trash.
  EXPECT_TRUE(emptying.contains(L(QStringLiteral("휴지통의 파일 {0}개를 모두 지울까요?"), 1)));
  ASSERT_TRUE(until([&] { return s->count(ProjectTab::trash) == 0; }));
  EXPECT_TRUE(await(admin->trash())->items.empty());
  EXPECT_EQ(messages(*s), QStringList{L(QStringLiteral("휴지통이 비어 있습니다. 🗑 로 옮긴 파일이 여기에 모입니다."))});
}

TEST_F(ProjectsSheetRoad, TheTagEditorSavesPastedTagsAndKeepsAFailure) {
  auto s = sheet();
  press(*s, QStringLiteral("projects.tag.") + beta);
  auto* editor = s->findChild<TagEditor*>(QStringLiteral("tags.editor"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(until([&] { return editor->isVisible(); }));
  auto* field = find<QLineEdit>(*editor, "tags.input");
  // Each comma closes a tag. Pasting "a,b,c" adds a and b after the existing "work" and leaves c
  // in the field, as no comma follows it.
  QGuiApplication::clipboard()->setText(QStringLiteral("a,b,c"));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->tags(), (QStringList{"work", "a", "b"}));
  EXPECT_EQ(field->text(), QStringLiteral("c"));
  AccountRoad::shots(*s, QStringLiteral("projects-tags"));
  // Saving also takes the text still in the field, so the server ends up with four tags, c
  // included.
  click(*editor, "tags.save");
  ASSERT_TRUE(until([&] { return !s->editing().has_value(); }));
  for (const ProjectItem& p : await(admin->projects()))
    if (p.projectId == beta) EXPECT_EQ(p.tags.value_or(QStringList()), (QStringList{"work", "a", "b", "c"}));

  // With the server stopped the editor stays open with the error.
  press(*s, QStringLiteral("projects.tag.") + alpha);
  // A QPointer becomes null if the sheet deletes the editor, so the waits below can test it
  // instead of reading a dead object. Two tags, Alpha's "Work" and "db", show that this editor is
  // loaded for the new row.
  QPointer<TagEditor> second = s->findChild<TagEditor*>(QStringLiteral("tags.editor"));
  ASSERT_TRUE(until([&] { return second && second->isVisible() && second->tags().size() == 2; }));
  http->stop();
  serving.join();
  // A joined thread cannot be joined again, so an empty one takes its place and leaves `serving`
  // joinable for the clean-up.
  serving = std::thread([] {});
  click(*second, "tags.save");
  // Has its own limit of 20000 ms, since a call to a stopped server may take longer to fail than a
  // normal one takes to answer.
  ASSERT_TRUE(until([&] { return second && !second->busy(); }, 20000));
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->failed().has_value());
  // The sheet still counts Alpha as being edited, so the typed tags are not lost with the failed
  // save.
  EXPECT_EQ(s->editing(), std::optional<QString>(alpha));
}

TEST_F(ProjectsSheetRoad, OpeningInANewWindowAsksForAWindowOnTheProject) {
  auto s = sheet();
  QPointer<ServerProjectsSheet> alive(s.get());
  press(*s, QStringLiteral("projects.menu.") + alpha);
  menuItem("projects.rowmenu.openApart");
  ASSERT_TRUE(until([&] { return opened.size() == 1; }));
  EXPECT_EQ(opened[0].project, std::optional<QString>(alpha));
  EXPECT_EQ(opened[0].name, std::optional<QString>(QStringLiteral("Alpha")));
  // Only project and name are set; the target points to no local file, revision or diagram.
  EXPECT_FALSE(opened[0].local || opened[0].revision || opened[0].diagram);
  EXPECT_FALSE(s->isVisible()) << "the sheet closed";

  // A shared row's context menu opens it apart as well.
  auto again = sheet();
  tab(*again, "shared");
  const auto row = again->list()->rowRect(boPlan);
  ASSERT_TRUE(row.has_value());
  // The secondary click, and the context-menu request the window system makes of it.
  QWidget* viewport = again->list()->viewport();
  QTest::mouseClick(viewport, Qt::RightButton, {}, row->center());
  // QTest delivers just the press and release, so the request is built by hand, with the position
  // both in the viewport's coordinates and on the screen.
  QContextMenuEvent request(QContextMenuEvent::Mouse, row->center(), viewport->mapToGlobal(row->center()));
  QApplication::sendEvent(viewport, &request);
  QMenu* popup = nullptr;
  ASSERT_TRUE(until([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  EXPECT_FALSE(popup->findChild<QAction*>(QStringLiteral("projects.rowmenu.share"))) << "a grantee shares nothing";
  menuItem("projects.rowmenu.openApart");
  // Two, because `opened` still holds the target from the first half of the test.
  ASSERT_TRUE(until([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[1].project, std::optional<QString>(boPlan));
}

TEST_F(ProjectsSheetRoad, ATaskThatOutlivesTheSheetTouchesOnlyTheWindow) {
  auto s = sheet();
  press(*s, QStringLiteral("projects.trash.") + alpha);
  confirm("projects.confirmTrash");
  // The sheet goes while the move is on its way; the move still lands in the account's lists.
  s.reset();
  // Gamma was there already, so Alpha makes two. The wait looks at the account because the sheet
  // no longer exists.
  ASSERT_TRUE(until([&] { return account->trash().size() == 2; }));
  EXPECT_FALSE(serverHas(await(admin->projects()), alpha));
}

} // namespace
