// The notice channel against the real server: a notice the server posts reaches the unread count
// and the banner, a dropped socket is opened again, a read that the server refuses shows the
// notice unread again with its error, and a notice that arrives while the application is not the
// active one goes to the desktop's notification service (a small double on a private bus). A
// notice chosen in the bell's list opens its project in that window.
#include "AccountRoad.h"

#include "Account/DesktopNotifier.h"
#include "Main/NoticeButton.h"
#include "Main/NoticeToast.h"

#include "KestrovaServer/Bundle.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QStringList>
#include <QVariantMap>

namespace {

// The notification service as far as Notify: it keeps what it was sent.
class NotificationDouble : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  struct Note {
    QString app, summary, body;
    QVariantMap hints;
  };
  QList<Note> notes;

public slots:
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
              const QVariantMap& hints, int) {
    notes.push_back({app, summary, body, hints});
    return uint(notes.size());
  }
  QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

class AccountRoadNotices : public AccountRoad {
protected:
  std::string memberId() const { return account->client()->session().member.memberId.toStdString(); }
  nlohmann::json post(const std::string& title) { return app->notices().post(memberId(), {title, "p1"}); }
  // Signed in with the channel open, the list read and one unread notice, "one".
  void signInWithOneNotice() {
    QSignalSpy open(account.get(), &AccountState::noticesOpened);
    signUpAdmin();
    await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
    ASSERT_TRUE(until([&] { return open.count() == 1; }));
    post("one");
    ASSERT_TRUE(until([&] { return account->noticesUnread() == 1; }));
    // A list read of the channel's start may still be out: one read to its end leaves every
    // older answer to be dropped, so that the steps after see the list as it stands.
    await(account->loadNotices());
  }
};

} // namespace

TEST_F(AccountRoadNotices, APostedNoticeReachesTheCountAndTheBannerWhichThenGoes) {
  QSignalSpy open(account.get(), &AccountState::noticesOpened);
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return open.count() > 0; }));

  const nlohmann::json notice = post("Owner 님이 가게를 공유했습니다");
  ASSERT_TRUE(until([&] { return account->noticesUnread() == 1 && account->noticeToast().has_value(); }));
  EXPECT_EQ(account->noticeToast()->at("noticeId"), notice.at("noticeId"));
  ASSERT_FALSE(account->notices().empty());
  EXPECT_EQ(account->notices().front().at("title"), "Owner 님이 가게를 공유했습니다");
  ASSERT_TRUE(until([&] { return !account->noticeToast().has_value(); })) << "the banner goes after its time";
  EXPECT_EQ(account->noticesUnread(), 1) << "the count stays until the notice is read";

  await(account->markRead(account->notices().front()));
  EXPECT_EQ(account->noticesUnread(), 0);
  EXPECT_TRUE(account->notices().front().contains("readOn"));
}

TEST_F(AccountRoadNotices, ANoticeChosenInTheListIsReadAndOpensItsProjectInThatWindow) {
  Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
  QSignalSpy open(account.get(), &AccountState::noticesOpened);
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return open.count() > 0; }));
  const auto made = await(account->client()->call(QStringLiteral("POST"), QStringLiteral("/projects/new"),
                                                  nlohmann::json{{"name", "Shared shop"}, {"database", 16}}));
  const std::string projectId = made.value("projectId", std::string());
  ASSERT_FALSE(projectId.empty()) << made.dump();

  const nlohmann::json bare = app->notices().post(memberId(), {"no project", std::nullopt});
  const nlohmann::json shared =
      app->notices().post(memberId(), {"Owner 님이 가게를 공유했습니다", projectId, {{"projectName", "Shared shop"}}});
  ASSERT_TRUE(until([&] { return account->noticesUnread() == 2; }));

  NoticeButton bell(*account, *model);
  const auto choose = [&](const nlohmann::json& notice) {
    bell.setShown(true);
    auto* popover = bell.findChild<NoticesPopover*>();
    ASSERT_NE(popover, nullptr);
    const QString name = QStringLiteral("notice.") + QString::fromStdString(notice.at("noticeId").get<std::string>());
    click(*popover, name.toLatin1().constData());
    EXPECT_TRUE(until([&] { return !bell.shown(); })) << "the list closes at once";
  };

  // Without a project the notice is only read.
  choose(bare);
  ASSERT_TRUE(until([&] { return account->noticesUnread() == 1; }));
  EXPECT_FALSE(model->opened());

  choose(shared);
  ASSERT_TRUE(until([&] { return model->opened().has_value(); })) << (model->error() ? model->error()->toStdString() : "");
  EXPECT_EQ(model->opened()->id.toStdString(), projectId);
  EXPECT_EQ(model->opened()->name, QStringLiteral("Shared shop"));
  EXPECT_TRUE(until([&] { return account->noticesUnread() == 0; }));
  EXPECT_EQ(app->notices().unread(memberId()), 0);

  // A notice that arrives now shows its banner in the window; a click on it opens its project.
  account->noticeTimes.toast = std::chrono::seconds(60); // stays while the test looks at it
  QWidget window;
  window.resize(900, 600);
  NoticeToast banner(*account, *model, &window);
  window.show();
  const auto other = await(account->client()->call(QStringLiteral("POST"), QStringLiteral("/projects/new"),
                                                   nlohmann::json{{"name", "Second shop"}, {"database", 16}}));
  const std::string otherId = other.value("projectId", std::string());
  app->notices().post(memberId(), {"Owner 님이 두 번째 가게를 공유했습니다", otherId, {{"projectName", "Second shop"}}});
  ASSERT_TRUE(until([&] { return banner.isVisible(); }));
  EXPECT_TRUE(until([&] { return banner.y() == 12; })) << "it slides in from the top edge";
  EXPECT_GE(banner.geometry().left(), window.width() / 2) << "in the top trailing corner";
  EXPECT_LE(banner.geometry().right(), window.width());
  shots(window, QStringLiteral("notice-banner"));
  QTest::mouseClick(&banner, Qt::LeftButton);
  EXPECT_FALSE(banner.isVisible()) << "reading the notice takes the banner away at once";
  ASSERT_TRUE(until([&] { return model->opened() && model->opened()->id.toStdString() == otherId; }))
      << (model->error() ? model->error()->toStdString() : "");
  EXPECT_EQ(model->opened()->name, QStringLiteral("Second shop"));
  Bundle::setRoot(QString());
}

TEST_F(AccountRoadNotices, ADroppedNoticeSocketIsOpenedAgain) {
  QSignalSpy open(account.get(), &AccountState::noticesOpened);
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return open.count() == 1; }));

  app->hub().closeAll(1011); // the server drops every socket, as on an internal error
  ASSERT_TRUE(until([&] { return open.count() == 2; })) << "opened again after the pause";
  post("after the drop");
  ASSERT_TRUE(until([&] { return account->noticesUnread() == 1; }));
  EXPECT_EQ(account->notices().front().at("title"), "after the drop");
}

TEST_F(AccountRoadNotices, ANoticePushedWhileTheListLoadsStaysInTheListAndTheCount) {
  ASSERT_NO_FATAL_FAILURE(signInWithOneNotice());

  // The list's answer was read before the push and lands after it.
  auto load = account->loadNotices();
  const nlohmann::json later{{"noticeId", "n-later"}, {"title", "later"}};
  account->noticeMessage({{"t", "notice"}, {"notice", later}, {"unread", 2}});
  await(std::move(load));
  ASSERT_EQ(account->notices().size(), 2u);
  EXPECT_EQ(account->notices().front().at("noticeId"), "n-later");
  EXPECT_EQ(account->notices().back().at("title"), "one");
  EXPECT_EQ(account->noticesUnread(), 2);

  // A read that began after the push answers for itself.
  await(account->loadNotices());
  ASSERT_EQ(account->notices().size(), 1u);
  EXPECT_EQ(account->noticesUnread(), 1);
}

TEST_F(AccountRoadNotices, AListReadThatLandsAfterTheChannelStoppedShowsNothing) {
  ASSERT_NO_FATAL_FAILURE(signInWithOneNotice());
  auto load = account->loadNotices();
  account->stopNotices(); // as signing out does, before the server is told
  await(std::move(load));
  EXPECT_TRUE(account->notices().empty());
  EXPECT_EQ(account->noticesUnread(), 0);
}

TEST_F(AccountRoadNotices, AReadTheServerRefusesShowsTheNoticeUnreadAgainWithTheError) {
  ASSERT_NO_FATAL_FAILURE(signInWithOneNotice());

  // A notice the server does not know: the read is refused.
  const nlohmann::json stranger{{"noticeId", "n-unknown"}, {"title", "stranger"}};
  account->noticeMessage({{"t", "notice"}, {"notice", stranger}, {"unread", 1}});
  await(account->markRead(stranger));
  ASSERT_EQ(account->notices().front().at("noticeId"), "n-unknown");
  EXPECT_FALSE(account->notices().front().contains("readOn")) << "still unread";
  ASSERT_TRUE(account->notices().front().contains("readError"));
  EXPECT_FALSE(account->notices().front().at("readError").get<std::string>().empty());
  EXPECT_EQ(account->noticesUnread(), 1);
}

TEST_F(AccountRoad, EmptyingTheTrashDropsRecentEntriesOnlyOnceTheServerEmptiedIt) {
  const auto admin = signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(account->client());
  const auto project = await(account->client()->call(QStringLiteral("POST"), QStringLiteral("/projects/new"),
                                                     nlohmann::json{{"name", "Trashed"}, {"database", 16}}));
  const QString id = QString::fromStdString(project.value("projectId", std::string()));
  ASSERT_FALSE(id.isEmpty()) << project.dump();
  await(account->client()->keep(id, QStringLiteral("Trashed")));
  await(AccountActions::refresh(*model));
  ASSERT_EQ(account->projects.size(), 1u);
  EXPECT_TRUE(await(AccountActions::trashServerProject(*model, account->projects.front())).has_value());
  ASSERT_EQ(account->trash().size(), 1u);
  // The entry as the window had it when the project went to the trash.
  const auto listed = [&] {
    RecentFile entry;
    entry.kind = RecentFile::Kind::server;
    entry.id = id;
    entry.name = QStringLiteral("Trashed");
    entry.at = QDateTime::currentDateTimeUtc();
    account->setRecent({entry});
  };
  listed();

  // The server refuses (this session ended elsewhere): the entry stays.
  KestrovaClient same(account->client()->session(), &network);
  await(same.signOut());
  await(AccountActions::emptyServerTrash(*model));
  ASSERT_TRUE(model->error());
  EXPECT_EQ(account->recent().front().id, id);

  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_EQ(account->trash().size(), 1u);
  listed();
  await(AccountActions::emptyServerTrash(*model));
  EXPECT_FALSE(model->error());
  EXPECT_TRUE(account->trash().empty());
  for (const RecentFile& e : account->recent()) EXPECT_NE(e.id, id);
  EXPECT_TRUE(model->notice() && model->notice()->contains(QStringLiteral("1")));
}

TEST_F(AccountRoad, AnEmptyProjectIdIsRefusedBeforeAnyCall) {
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(account->client());
  await(AccountActions::deleteServerProject(*model, QString(), QStringLiteral("x")));
  EXPECT_TRUE(model->error());
  EXPECT_FALSE(await(AccountActions::trashServerProject(*model, ProjectItem{})).has_value());
}

class AccountRoadDesktop : public AccountRoad {};

TEST_F(AccountRoadDesktop, ANoticeWhileInactiveGoesToTheDesktopOnce) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus (ctest runs this under dbus-run-session)";
  QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-double"));
  ASSERT_TRUE(serviceBus.isConnected());
  NotificationDouble service;
  ASSERT_TRUE(serviceBus.registerObject(QString::fromLatin1(DesktopNotifier::path), &service, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serviceBus.registerService(QString::fromLatin1(DesktopNotifier::service)));

  QSignalSpy open(account.get(), &AccountState::noticesOpened);
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return open.count() == 1; }));

  bool active = false;
  account->isActive = [&active] { return active; };
  const nlohmann::json notice = app->notices().post(account->client()->session().member.memberId.toStdString(),
                                                    {"공유받았습니다", std::string("p9")});
  ASSERT_TRUE(until([&] { return service.notes.size() == 1; }));
  EXPECT_EQ(service.notes[0].app, QStringLiteral("Kestrova"));
  EXPECT_EQ(service.notes[0].summary, QStringLiteral("Kestrova"));
  EXPECT_EQ(service.notes[0].body, QStringLiteral("공유받았습니다"));
  EXPECT_EQ(service.notes[0].hints.value(QStringLiteral("x-kestrova-notice-id")).toString(),
            QString::fromStdString(notice.at("noticeId").get<std::string>()));
  EXPECT_EQ(service.notes[0].hints.value(QStringLiteral("x-kestrova-project-id")).toString(), QStringLiteral("p9"));

  // While active the banner is enough: of the next two notices only the one that comes while
  // inactive again reaches the service (the bus keeps one sender's calls in order).
  active = true;
  app->notices().post(account->client()->session().member.memberId.toStdString(), {"second", std::nullopt});
  ASSERT_TRUE(until([&] { return account->noticesUnread() == 2; }));
  active = false;
  app->notices().post(account->client()->session().member.memberId.toStdString(), {"third", std::nullopt});
  ASSERT_TRUE(until([&] { return service.notes.size() >= 2; }));
  EXPECT_EQ(service.notes.size(), 2);
  EXPECT_EQ(service.notes[1].body, QStringLiteral("third"));
  serviceBus.unregisterService(QString::fromLatin1(DesktopNotifier::service));
}

namespace {

// The service's side of a click: the signal it sends for a notification's default action.
void clickOn(QDBusConnection& bus, uint id) {
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DesktopNotifier::path),
                                                   QString::fromLatin1(DesktopNotifier::service), QStringLiteral("ActionInvoked"));
  signal << id << QStringLiteral("default");
  bus.send(signal);
}

void closed(QDBusConnection& bus, uint id) {
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DesktopNotifier::path),
                                                   QString::fromLatin1(DesktopNotifier::service), QStringLiteral("NotificationClosed"));
  signal << id << uint(2);
  bus.send(signal);
}

} // namespace

TEST_F(AccountRoadDesktop, AClickedNotificationOpensItsProjectInTheFrontWindowAndWaitsForASignIn) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus (ctest runs this under dbus-run-session)";
  Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
  QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-double"));
  ASSERT_TRUE(serviceBus.isConnected());
  NotificationDouble service;
  ASSERT_TRUE(serviceBus.registerObject(QString::fromLatin1(DesktopNotifier::path), &service, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serviceBus.registerService(QString::fromLatin1(DesktopNotifier::service)));
  int raised = 0;
  account->raiseFront = [&raised] { ++raised; };
  account->attach(*model); // the one document window, in front
  ASSERT_EQ(account->front(), model.get());

  QSignalSpy open(account.get(), &AccountState::noticesOpened);
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return open.count() == 1; }));
  const std::string memberId = account->client()->session().member.memberId.toStdString();
  const auto project = [&](const char* name) {
    const auto made = await(account->client()->call(QStringLiteral("POST"), QStringLiteral("/projects/new"),
                                                    nlohmann::json{{"name", name}, {"database", 16}}));
    return made.value("projectId", std::string());
  };
  const std::string first = project("First shop"), second = project("Second shop"), third = project("Third shop");
  ASSERT_FALSE(first.empty() || second.empty() || third.empty());

  bool active = false;
  account->isActive = [&active] { return active; };
  const auto postFor = [&](const std::string& projectId) {
    const qsizetype before = service.notes.size(), shown = account->notifier().shown();
    app->notices().post(memberId, {"공유받았습니다", projectId, {{"projectName", "ignored: the click carries ids only"}}});
    EXPECT_TRUE(until([&] { return service.notes.size() == before + 1 && account->notifier().shown() == shown + 1; }));
    return uint(service.notes.size()); // the double's id
  };

  // A click opens the project in the front window, under the name a bare notice gets.
  const uint one = postFor(first);
  clickOn(serviceBus, one);
  ASSERT_TRUE(until([&] { return model->opened() && model->opened()->id.toStdString() == first; }))
      << (model->error() ? model->error()->toStdString() : "");
  EXPECT_EQ(model->opened()->name, QStringLiteral("프로젝트"));
  EXPECT_EQ(raised, 1) << "the application comes forward";
  EXPECT_FALSE(account->pendingNotice());
  EXPECT_TRUE(until([&] { return account->noticesUnread() == 0; })) << "the clicked notice is read";

  // Clicks on notifications posted earlier, while signed out: only the second opens, at the sign-in.
  const uint two = postFor(second), three = postFor(third);
  await(AccountActions::signOut(*model));
  ASSERT_FALSE(account->client());
  clickOn(serviceBus, two);
  clickOn(serviceBus, three);
  ASSERT_TRUE(until([&] { return raised == 3; }));
  ASSERT_TRUE(account->pendingNotice());
  EXPECT_EQ(account->pendingNotice()->at("projectId"), third);
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return model->opened() && model->opened()->id.toStdString() == third; }))
      << (model->error() ? model->error()->toStdString() : "");
  EXPECT_FALSE(account->pendingNotice());

  // A notification the service closed is forgotten: a late click on it opens nothing.
  const uint four = postFor(first);
  closed(serviceBus, four);
  ASSERT_TRUE(until([&] { return account->notifier().shown() == 3; }));
  clickOn(serviceBus, four);
  clickOn(serviceBus, 9999); // another application's
  postFor(second);            // the service answers this after both clicks went out
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(model->opened()->id.toStdString(), third);
  serviceBus.unregisterService(QString::fromLatin1(DesktopNotifier::service));
  account->detach(*model);
  Bundle::setRoot(QString());
}

TEST_F(AccountRoadNotices, NoticeTextsShowAsWrittenNeverAsMarkup) {
  QSignalSpy open(account.get(), &AccountState::noticesOpened);
  signUpAdmin();
  await(AccountActions::signIn(*model, QString::fromLatin1(adminEmail), QString::fromLatin1(adminPassword)));
  ASSERT_TRUE(until([&] { return open.count() > 0; }));
  account->noticeTimes.toast = std::chrono::seconds(60); // the banner stays while the test looks at it
  // Another member's text that looks like markup is shown with its angle brackets, whole.
  const std::string title = "<b>Owner</b> 님이 <a href=\"https://example.com\">가게</a>를 공유했습니다";
  post(title);
  ASSERT_TRUE(until([&] { return account->noticesUnread() == 1 && account->noticeToast().has_value(); }));
  const QString written = QString::fromStdString(title);
  // As plain text, on one line where it is not wrapped: as wide as the text with its tags.
  const auto shownWhole = [&](QWidget& in) {
    for (QLabel* label : in.findChildren<QLabel*>())
      if (label->text() == written)
        return label->textFormat() == Qt::PlainText &&
               (label->wordWrap() || label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(written));
    return false;
  };

  QWidget window;
  window.resize(900, 600);
  NoticeToast banner(*account, *model, &window);
  window.show();
  ASSERT_TRUE(until([&] { return banner.isVisible(); }));
  EXPECT_TRUE(shownWhole(banner)) << "the banner";

  NoticeButton bell(*account, *model);
  bell.setShown(true);
  auto* popover = bell.findChild<NoticesPopover*>();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(shownWhole(*popover)) << "the bell's list";
}

#include "AccountRoadNoticeTests.moc"
