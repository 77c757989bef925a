// A person's road to the update window: in a copy that runs inside its installed layout (see
// UpdateWindowRoadMain.cpp), Help ▸ 업데이트 확인… asks the server's release feed and shows the
// newer build, its notes and the install button; Escape closes the window. While the server
// offers the running build, the same item says it is the newest.
#include "PersonRoad.h"

#include "../Kit/Tests/KestrovaServerTests/UpdateFixtures.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QLabel>
#include <QTextBrowser>

namespace {

using namespace UpdateFixtures;

class UpdateWindowRoad : public PersonRoad {
protected:
  void SetUp() override {
    QDir().mkpath(downloads());
    PersonRoad::SetUp();
  }
  QStringList serverArguments() const override { return {QStringLiteral("--downloads"), downloads()}; }
  QString downloads() const { return dir.filePath(QStringLiteral("downloads")); }

  // A build signed with the build's throwaway key, as a release puts it on the server.
  void publish(const QString& version, const QString& build) {
    SigningKey key(QStringLiteral(KESTROVA_UPDATE_KEY_DIR "/private.pem"));
    ASSERT_TRUE(key.valid());
    const QByteArray archive = releaseArchive(version, build);
    Updates::Release r = recordFor(archive, version, build);
    r.notes = QStringLiteral("Faster diagrams.");
    r = key.signedRelease(r);
    ASSERT_TRUE(write(QDir(downloads()).filePath(r.file), archive));
    ASSERT_TRUE(write(QDir(downloads()).filePath(QStringLiteral("latest.json")), QByteArray::fromStdString(r.toJson().dump())));
  }
  QDialog* updateWindow() const { return app->updateWindow() && app->updateWindow()->isVisible() ? app->updateWindow() : nullptr; }
  QString title() const {
    auto* label = updateWindow() ? updateWindow()->findChild<QLabel*>(QStringLiteral("update.title")) : nullptr;
    return label ? label->text() : QString();
  }
};

TEST_F(UpdateWindowRoad, TheHelpMenuShowsTheNewestBuildAndThenTheNewerOneWithItsNotes) {
  publish(QStringLiteral("2.0"), QStringLiteral("000000000001")); // the running build
  wireUpdater = true;
  // A test mode of the updater: it also runs in a memory-only session and shows its failures.
  launch({QStringLiteral("-debugUpdate"), QStringLiteral("road"), QStringLiteral("-updateLog"), dir.filePath(QStringLiteral("update.log"))});

  // The server offers the running build: nothing newer.
  menu("app.updates");
  ASSERT_TRUE(until([&] { return title() == L(QStringLiteral("최신 판입니다")); })) << title().toStdString();
  shot(QStringLiteral("update-newest"), updateWindow());
  QTest::keyClick(updateWindow(), Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !updateWindow(); }));

  publish(QStringLiteral("2.1"), QStringLiteral("000000000002"));
  menu("app.updates");
  ASSERT_TRUE(until([&] { return title() == L(QStringLiteral("새 Kestrova 이 나왔습니다")); })) << title().toStdString();
  QDialog* window = updateWindow();
  EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("update.subtitle"))->text().contains(QStringLiteral("2.1 (000000000002)")));
  auto* notes = window->findChild<QTextBrowser*>(QStringLiteral("update.notes"));
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->toPlainText(), QStringLiteral("Faster diagrams."));
  // The test mode fetches a found build at once: once checked, it can be installed.
  ASSERT_TRUE(until([&] {
    auto* install = updateWindow() ? updateWindow()->findChild<QAbstractButton*>(QStringLiteral("update.install")) : nullptr;
    return install && install->isVisible() && install->isEnabled();
  }));
  shot(QStringLiteral("update-ready"), window);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return !updateWindow(); }));
}

} // namespace
