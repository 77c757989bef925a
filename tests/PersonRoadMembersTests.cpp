// Two members, each in a run of the application of their own (two accounts in this process, each
// with its windows, its session and its notice channel), over one real server: the owner shares
// through the share sheet and takes shares back; the member opens a share from the bell's list.
// A withdrawn share leaves the member's window saying so, view only, and a new share opens again;
// a one-diagram share follows that diagram live; what the notices and the mail say is in words.
#include "PersonRoad.h"

#include "Account/SignInView.h"
#include "App/AppViews.h"
#include "App/WindowRoot.h"
#include "Bridge/LaunchSwitches.h"
#include "Main/NoticeButton.h"
#include "Main/ShareSheet.h"
#include "Window/AccountSwitches.h"

#include "KestrovaServer/SessionStore.h"
#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

using kestrova::Json;

namespace {

class PersonRoadMembers : public PersonRoad {
protected:
  static constexpr const char* boraEmail = "bora@example.com";
  static constexpr const char* boraPassword = "a member's password";

  void TearDown() override {
    boraApp.reset();
    if (boraAccount) boraAccount->stopNotices();
    boraAccount.reset();
    PersonRoad::TearDown();
  }

  // Bora, invited by the administrator and signed up.
  void inviteBora() {
    const auto invite = await(serverClient()->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                                   Json{{"email", boraEmail}}));
    const auto sent = await(KestrovaClient::signupCode(
        server->base(), QString::fromStdString(invite.at("code").get<std::string>()), QString::fromLatin1(boraEmail), &network));
    await(KestrovaClient::signUp(server->base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                 server->lastNumber(), QStringLiteral("Bora"), QString::fromLatin1(boraPassword), &network));
  }

  // Bora's own run of the application, started as the owner's was, signed in through its view.
  void launchBora() {
    // Her run starts from nothing of the owner's: no kept session, no windows to bring back.
    SessionStore::remove();
    QSettings().remove(QStringLiteral("kestrova.windows"));
    const LaunchSwitches switches(QStringList{QStringLiteral("kestrova"), QStringLiteral("-server"), server->base(),
                                              QStringLiteral("-memorySession"), QStringLiteral("YES")});
    boraAccount = std::make_unique<AccountState>(accountSwitches(switches));
    boraApp = std::make_unique<KestrovaMacApp>(*boraAccount, switches);
    AppViews::install(*boraApp);
    boraApp->start();
    ASSERT_TRUE(until([&] { return boraApp->frontWindow() && boraApp->frontWindow()->model(); }));
    ASSERT_TRUE(until([&] { return bora().findChild<QLineEdit*>(QStringLiteral("login.email")) != nullptr; }));
    type("login.email", QString::fromLatin1(boraEmail), &bora());
    type("login.password", QString::fromLatin1(boraPassword), &bora());
    click("login.submit", &bora());
    ASSERT_TRUE(until([&] { return bora().content()->shows() == WindowContent::Shows::main; }));
  }
  WindowRoot& bora() const { return *boraApp->frontWindow(); }
  // The button of that name on screen (a bar drawn again leaves its old one until it goes).
  static QAbstractButton* shownButton(QWidget& root, const char* name) {
    for (QAbstractButton* b : root.findChildren<QAbstractButton*>(QString::fromLatin1(name)))
      if (b->isVisible()) return b;
    return nullptr;
  }
  AppModel& boraModel() const { return *boraApp->frontWindow()->model(); }

  // The owner's File ▸ Share… on the project open in the owner's window.
  ShareSheet* shareSheet() {
    menu("file.share");
    ShareSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<ShareSheet*>()) && sheet->isVisible(); })) << why();
    return sheet;
  }
  int shares() {
    const Json data = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/projects/") + projectId + QStringLiteral("/shares")));
    return int(data.at("items").size());
  }
  // The sheet filled for Bora and sent: the whole project with edit (and so saving to the owner),
  // or the diagram in view, to read.
  void shareWithBora(ShareSheet& sheet, bool wholeWithEdit) {
    const int before = shares();
    type("share.email.field", QString::fromLatin1(boraEmail), &sheet);
    if (wholeWithEdit) click("share.perm.edit", &sheet);
    else click("share.scope.1", &sheet);
    click("share.submit", &sheet);
    ASSERT_TRUE(until([&] { return shares() == before + 1; }));
    click("share.close", &sheet);
    ASSERT_TRUE(until([&] { return !window().findChild<ShareSheet*>(); }));
  }

  // Bora's bell opened, its row of the newest notice about the project read and clicked.
  struct Row {
    QString title, line;
    bool fits = true; // every text of the row shows whole
  };
  // The newest notice, once it is there unread (a share made again soon after comes as the same
  // notice, unread again).
  Row openNewestNotice() {
    Row row;
    EXPECT_TRUE(until([&] {
      const auto& list = boraAccount->notices();
      return !list.empty() && !list.front().contains("readOn");
    }));
    if (HasFailure()) return row;
    const Json notice = boraAccount->notices().front();
    auto* bell = bora().findChild<NoticeButton*>(QStringLiteral("toolbar.notices"));
    EXPECT_TRUE(bell);
    if (!bell) return row;
    QTest::mouseClick(bell, Qt::LeftButton);
    EXPECT_TRUE(until([&] {
      auto* p = bell->findChild<NoticesPopover*>();
      return p && p->isVisible();
    }));
    const QString name = QStringLiteral("notice.") + QString::fromStdString(notice.at("noticeId").get<std::string>());
    // The list is drawn again as its read comes in: the row is found afresh for each look.
    const auto rowButton = [&]() -> QAbstractButton* {
      auto* p = bell->findChild<NoticesPopover*>();
      return p ? p->findChild<QAbstractButton*>(name) : nullptr;
    };
    EXPECT_TRUE(until([&] { return rowButton() != nullptr; })) << name.toStdString();
    QApplication::processEvents();
    QAbstractButton* button = rowButton();
    if (!button) return row;
    const QList<QLabel*> labels = button->findChildren<QLabel*>();
    if (labels.size() == 2) {
      row.title = labels[0]->text();
      row.line = labels[1]->text();
    }
    for (QLabel* l : labels) {
      const bool whole = l->wordWrap() ? l->height() >= l->heightForWidth(l->width())
                                       : l->fontMetrics().horizontalAdvance(l->text()) <= l->width();
      row.fits = row.fits && whole;
    }
    shot(QStringLiteral("members-notices"), bell->findChild<NoticesPopover*>());
    button = rowButton();
    EXPECT_TRUE(button);
    if (button) QTest::mouseClick(button, Qt::LeftButton);
    return row;
  }

  // The newest mail in the server's outbox.
  QString lastMail() const {
    QDir outbox(server->data() + QStringLiteral("/outbox"));
    const QStringList files = outbox.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) return {};
    QFile file(outbox.filePath(files.last()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // The owner's sample put on the server by sharing it: the share sheet opens on it.
  void ownerOpensSample() {
    launch();
    signUp();
    inviteBora();
    openFile(sample);
  }

  // The owner's sample shared with Bora (see shareWithBora), Bora's run launched and the share's
  // notice opened from her bell.
  Row sharedAndOpenedByBora(bool wholeWithEdit) {
    ownerOpensSample();
    if (HasFatalFailure()) return {};
    ShareSheet* sheet = shareSheet();
    if (!sheet) return {};
    projectId = model().opened()->id;
    shareWithBora(*sheet, wholeWithEdit);
    if (HasFatalFailure()) return {};
    launchBora();
    if (HasFatalFailure()) return {};
    return openNewestNotice();
  }

  std::unique_ptr<AccountState> boraAccount;
  std::unique_ptr<KestrovaMacApp> boraApp;
  QString projectId;
};

} // namespace

// Suggestions arrive while the owner may be reaching for the controls below the address: they
// float over the form, nothing under them moves, and a click on one fills the address.
TEST_F(PersonRoadMembers, SuggestionsFloatOverTheFormAndAPickFillsTheAddress) {
  ownerOpensSample();
  ASSERT_FALSE(HasFatalFailure());
  ShareSheet* sheet = shareSheet();
  ASSERT_TRUE(sheet);
  auto* submit = sheet->findChild<QAbstractButton*>(QStringLiteral("share.submit"));
  auto* edit = sheet->findChild<QAbstractButton*>(QStringLiteral("share.perm.edit"));
  ASSERT_TRUE(submit && edit);
  const auto placeOf = [](QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
  type("share.email.field", QStringLiteral("bora"), sheet);
  // Where the controls stand once the address is typed, before the search's answer comes.
  QApplication::processEvents();
  const QRect submitAt = placeOf(submit), editAt = placeOf(edit);
  QAbstractButton* pick = nullptr;
  ASSERT_TRUE(until([&] {
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
      if (b->objectName().startsWith(QLatin1String("share.pick.")) && b->isVisible()) pick = b;
    return pick != nullptr;
  })) << "no suggestion for Bora";
  QApplication::processEvents();
  EXPECT_EQ(placeOf(submit), submitAt) << "the suggestions pushed the share button";
  EXPECT_EQ(placeOf(edit), editAt) << "the suggestions pushed the rights";
  auto* box = sheet->findChild<QWidget*>(QStringLiteral("shareSuggestions"));
  EXPECT_GE(box->height(), pick->height()) << "the list shows its rows whole";
  EXPECT_TRUE(QRect(box->mapTo(sheet, QPoint(0, 0)), box->size()).contains(QRect(pick->mapTo(sheet, QPoint(0, 0)), pick->size())));
  shot(QStringLiteral("members-share-suggestions"), sheet);
  QTest::mouseClick(pick, Qt::LeftButton, {}, pick->rect().center());
  EXPECT_TRUE(until([&] { return !sheet->findChild<QWidget*>(QStringLiteral("shareSuggestions"))->isVisible(); }));
  EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("share.email.field"))->text(), QString::fromLatin1(boraEmail));
}

// The owner takes a share back while Bora edits: her window says so in words, stops offering
// edits and keeps what it shows; a new share opens again as any share does.
TEST_F(PersonRoadMembers, AWithdrawnShareEndsEditingInWordsAndANewShareOpensAgain) {
  const Row row = sharedAndOpenedByBora(true);
  ASSERT_FALSE(HasFatalFailure());
  // The rights in words, the title whole.
  EXPECT_TRUE(row.line.contains(QStringLiteral("보기 · 편집 · 공유자 저장소에 저장"))) << row.line.toStdString();
  EXPECT_FALSE(row.line.contains(QStringLiteral("VIEW"))) << row.line.toStdString();
  EXPECT_TRUE(row.fits) << row.title.toStdString();
  // The mail names the rights and the project as a person reads them.
  const QString mail = lastMail();
  EXPECT_TRUE(mail.contains(QStringLiteral("권한: 보기 · 편집 · 공유자 저장소에 저장"))) << mail.toStdString();
  EXPECT_FALSE(mail.contains(projectId)) << mail.toStdString();
  ASSERT_TRUE(until([&] {
    return boraModel().opened() && boraModel().opened()->id == projectId && boraModel().liveState() == QStringLiteral("live");
  })) << boraModel().error().value_or(QString()).toStdString();
  click("toolbar.edit", &bora());
  ASSERT_TRUE(until([&] { return boraModel().editing(); }));
  ASSERT_TRUE(until([&] {
    auto* p = bora().findChild<QWidget*>(QStringLiteral("palette"));
    return p && p->isVisible();
  })) << "the palette offers edits";

  // The owner revokes the share in the sheet.
  ShareSheet* sheet = shareSheet();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("share.row.0")) != nullptr; }));
  auto* revoke = sheet->findChild<QWidget*>(QStringLiteral("share.row.0"))->findChild<QAbstractButton*>(QStringLiteral("share.revoke"));
  ASSERT_TRUE(revoke);
  QTest::mouseClick(revoke, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return shares() == 0; }));

  // Bora's window: no more edits, no "disconnected" state, a sentence that says what happened,
  // and the diagram still on screen.
  ASSERT_TRUE(until([&] { return !boraModel().editing() && !boraModel().busy() && boraModel().error().has_value(); }))
      << boraModel().error().value_or(QString()).toStdString();
  const QString said = *boraModel().error();
  EXPECT_TRUE(said.contains(QStringLiteral("더 볼 수 없습니다"))) << said.toStdString();
  EXPECT_NE(said, QStringLiteral("찾을 수 없습니다."));
  EXPECT_FALSE(boraModel().liveState().has_value()) << boraModel().liveState()->toStdString();
  // The toolbar is drawn again with the window's state: its edit button no longer offers editing.
  EXPECT_TRUE(until([&] {
    auto* edit = shownButton(bora(), "toolbar.edit");
    return edit && !edit->isEnabled() && edit->text() == L(QStringLiteral("편집"));
  }));
  auto* palette = bora().findChild<QWidget*>(QStringLiteral("palette"));
  EXPECT_FALSE(palette && palette->isVisible()) << "no palette offers edits";
  ASSERT_TRUE(boraModel().opened());
  EXPECT_TRUE(boraModel().scene()) << "what the window showed stays";
  EXPECT_FALSE(bora().windowTitle().contains(L(QStringLiteral("이 컴퓨터의 파일")))) << bora().windowTitle().toStdString();
  shot(QStringLiteral("members-withdrawn"), &bora());
  // With no edits of her own nothing is left to keep: Save is off rather than offered and idle.
  EXPECT_TRUE(until([&] {
    for (QMenu* m : bora().menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->objectName() == QLatin1String("file.save")) return !a->isEnabled();
    return false;
  })) << "Save stays offered with nothing to save";

  // A new share: the notice opens the project again, live and editable.
  sheet = shareSheet();
  ASSERT_TRUE(sheet);
  shareWithBora(*sheet, true);
  openNewestNotice();
  ASSERT_TRUE(until([&] {
    return boraModel().opened() && boraModel().opened()->id == projectId && boraModel().liveState() == QStringLiteral("live") &&
           boraModel().canEdit();
  })) << boraModel().error().value_or(QString()).toStdString();
  EXPECT_TRUE(until([&] {
    auto* edit = shownButton(bora(), "toolbar.edit");
    return edit && edit->isEnabled();
  }));
}

// A share of one diagram: Bora's notice names the diagram, her window follows it live, and the
// owner's edits of it arrive.
TEST_F(PersonRoadMembers, AOneDiagramShareFollowsThatDiagramLive) {
  const Row row = sharedAndOpenedByBora(false);
  ASSERT_FALSE(HasFatalFailure());
  const QString diagramName = model().scene()->name;
  EXPECT_TRUE(row.title.contains(QStringLiteral("다이어그램 「") + diagramName + QStringLiteral("」"))) << row.title.toStdString();
  EXPECT_TRUE(row.line.contains(QStringLiteral("보기"))) << row.line.toStdString();
  EXPECT_TRUE(row.fits) << row.title.toStdString();
  ASSERT_TRUE(until([&] { return boraModel().opened() && boraModel().opened()->id == projectId && boraModel().scene(); }))
      << boraModel().error().value_or(QString()).toStdString();
  ASSERT_TRUE(until([&] { return boraModel().liveState() == QStringLiteral("live"); }))
      << "the status says " << boraModel().liveState().value_or(QStringLiteral("none")).toStdString();
  auto* status = bora().findChild<QLabel*>(QStringLiteral("bar.live"));
  ASSERT_TRUE(until([&] { return (status = bora().findChild<QLabel*>(QStringLiteral("bar.live"))) && status->isVisible(); }));
  EXPECT_NE(status->text(), L(QStringLiteral("연결 끊김")));

  // The owner drags a table of the shared diagram: Bora's drawing follows.
  click("toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << why();
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QString table;
  for (const SceneShape& s : canvas()->scene().shapes)
    if (s.type == u"DBTable" && table.isEmpty()) table = s.id;
  ASSERT_FALSE(table.isEmpty());
  const QPointF from = canvas()->shapeById(table)->frame.center();
  dragOn(from, from + QPointF(60, 30));
  ASSERT_TRUE(settled()) << why();
  const QRectF moved = canvas()->shapeById(table)->frame;
  const auto boraFrame = [&]() -> std::optional<QRectF> {
    if (!boraModel().scene()) return std::nullopt;
    for (const SceneShape& s : boraModel().scene()->shapes)
      if (s.id == table) return s.frame;
    return std::nullopt;
  };
  ASSERT_TRUE(until([&] { return boraFrame() && boraFrame()->topLeft() == moved.topLeft(); }))
      << "the owner's edit of the shared diagram never reached Bora's window";
  EXPECT_EQ(boraModel().liveState(), QStringLiteral("live"));
  shot(QStringLiteral("members-one-diagram"), &bora());
}
