// The projects tab: sections and filter, the projects menu's and an entry's menu enablement, the
// file-manager item of local entries, and choosing a row reopening it on the real core.
#include "WindowTestSupport.h"

#include "Navigator/NavigatorRules.h"
#include "Navigator/ProjectNavigator.h"

#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

using namespace WindowTest;

namespace {

// Checks the projects tab by giving the account a list of recent entries and reading the
// navigator's rows and menus back as plain text. Choosing a row goes the other way, from the list
// to the window model, which opens the project. The fixture hands the navigator callbacks that
// record targets and file paths, so a test can see what was asked for without another window or a
// file manager. Tests call make() themselves before they touch the navigator, and the caption
// rules are tested without a window.
RecentFile entry(RecentFile::Kind kind, const QString& id, const QString& name, std::optional<QString> detail,
                 std::optional<bool> pinned = std::nullopt) {
  RecentFile e;
  e.kind = kind;
  e.id = id;
  e.name = name;
  e.detail = std::move(detail);
  e.at = QDateTime::currentDateTimeUtc();
  e.pinned = pinned;
  return e;
}

class Projects : public Fixture {
protected:
  // Not part of SetUp, so that a test can prepare things first, as the reopening test does with
  // its sample file. The window comes before the navigator, which takes a reference to it.
  void make() {
    m = window();
    nav = std::make_unique<ProjectNavigator>(*m, [this](const WindowTarget& t) { targets << t; });
    nav->showFile = [this](const QString& path) { shownFiles << path; };
    nav->resize(300, 500);
    nav->show();
  }
  QStringList rows() const {
    QStringList out;
    for (int i = 0; i < nav->list()->topLevelItemCount(); ++i) {
      const auto* item = nav->list()->topLevelItem(i);
      // Section headings are the rows that cannot be selected; they get a "# " in front. An
      // entry's text has several lines, and just the first, its name, is kept.
      out << (item->flags() & Qt::ItemIsSelectable ? item->text(0).section(QLatin1Char('\n'), 0, 0)
                                                    : QStringLiteral("# ") + item->text(0));
    }
    return out;
  }
  // Maps an item's text to whether it is enabled. value() gives false for a missing text as well,
  // so tests use contains() where the presence of an item matters.
  QMap<QString, bool> items(QMenu& menu) const {
    QMap<QString, bool> out;
    for (QAction* a : menu.actions())
      if (!a->isSeparator()) out.insert(a->text(), a->isEnabled());
    return out;
  }

  std::unique_ptr<AppModel> m;
  // Declared after the window model, so it is destroyed before the model it refers to.
  std::unique_ptr<ProjectNavigator> nav;
  QList<WindowTarget> targets;
  QStringList shownFiles;
};

} // namespace

TEST_F(Projects, SectionsFollowPinsAndTheFilterMatchesDetails) {
  make();
  EXPECT_FALSE(nav->list()->isVisible()); // empty: the empty state shows
  // The three entries cover the three pin states: true puts Shop under the favourites, while an
  // unset pin and false both leave an entry in the recent section, in the order given.
  account->setRecent({entry(RecentFile::Kind::server, QStringLiteral("p1"), QStringLiteral("Shop"), QStringLiteral("mine"), true),
                      entry(RecentFile::Kind::shared, QStringLiteral("p2"), QStringLiteral("Bank"), QStringLiteral("from kim")),
                      entry(RecentFile::Kind::local, QStringLiteral("/tmp/x.vpp"), QStringLiteral("Draft"), std::nullopt, false)});
  EXPECT_TRUE(nav->list()->isVisible());
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("# 즐겨찾기"), QStringLiteral("Shop"), QStringLiteral("# 최근 연 파일"),
                                 QStringLiteral("Bank"), QStringLiteral("Draft")}));
  // KIM finds Bank through its detail "from kim", whatever the case. The favourites heading goes
  // when no pinned entry fits, but the recent heading stays even above nothing.
  const struct {
    const char* filter;
    QStringList rows;
  } cases[] = {
      {"KIM", {QStringLiteral("# 최근 연 파일"), QStringLiteral("Bank")}},
      {"nothing", {QStringLiteral("# 최근 연 파일")}},
      {"mine", {QStringLiteral("# 즐겨찾기"), QStringLiteral("Shop"), QStringLiteral("# 최근 연 파일")}},
  };
  for (const auto& c : cases) {
    nav->filter()->setText(QString::fromUtf8(c.filter));
    EXPECT_EQ(rows(), c.rows) << c.filter;
  }
}

TEST_F(Projects, MenusWhileSignedOut) {
  make();
  const RecentFile local = entry(RecentFile::Kind::local, QStringLiteral("/tmp/x.vpp"), QStringLiteral("Draft"), std::nullopt);
  const RecentFile server = entry(RecentFile::Kind::server, QStringLiteral("p1"), QStringLiteral("Shop"), std::nullopt, true);
  account->setRecent({server, local});
  // Made without a parent widget, so the unique_ptr is the sole owner of the menu.
  std::unique_ptr<QMenu> localMenu(nav->menuFor(local, nullptr));
  const auto localItems = items(*localMenu);
  EXPECT_TRUE(localItems.value(QStringLiteral("새 창에서 열기")));
  // The local entry has no pin set and is offered pinning; the server entry below is pinned and is
  // offered the reverse.
  EXPECT_TRUE(localItems.contains(QStringLiteral("즐겨찾기에 추가")));
  ASSERT_TRUE(localItems.contains(QStringLiteral("파일 관리자에서 보기")));
  for (QAction* a : localMenu->actions())
    if (a->text() == QStringLiteral("파일 관리자에서 보기")) a->trigger();
  EXPECT_EQ(shownFiles, QStringList{QStringLiteral("/tmp/x.vpp")});

  std::unique_ptr<QMenu> serverMenu(nav->menuFor(server, nullptr));
  const auto serverItems = items(*serverMenu);
  // Opening a server project needs a signed-in account, so this is off here while the local file
  // can be opened.
  EXPECT_FALSE(serverItems.value(QStringLiteral("새 창에서 열기")));
  EXPECT_TRUE(serverItems.contains(QStringLiteral("즐겨찾기에서 빼기")));
  EXPECT_FALSE(serverItems.contains(QStringLiteral("파일 관리자에서 보기")));

  // The menu is not popped up in the test, so the signal it would send is emitted by hand to bring
  // its items up to date.
  emit nav->projectsMenu()->aboutToShow();
  const auto plus = items(*nav->projectsMenu());
  EXPECT_FALSE(plus.value(QStringLiteral("서버에서 열기…")));
  EXPECT_FALSE(plus.value(QStringLiteral("서버에 올리기")));
  EXPECT_TRUE(plus.value(QStringLiteral("최근 항목 지우기 (즐겨찾기는 남김)")));
  // With the pinned entry alone there is nothing left to clear, as clearing keeps the pins, so the
  // item must be off.
  account->setRecent({server});
  emit nav->projectsMenu()->aboutToShow();
  EXPECT_FALSE(items(*nav->projectsMenu()).value(QStringLiteral("최근 항목 지우기 (즐겨찾기는 남김)")));
}

TEST_F(Projects, ChoosingARowReopensItAndTheOpenRowFollowsTheWindow) {
  const QString path = sample();
  make();
  account->setRecent({entry(RecentFile::Kind::local, path, QStringLiteral("shop"), std::nullopt)});
  // Row 0 is the section heading, so the single entry is row 1.
  auto* item = nav->list()->topLevelItem(1);
  ASSERT_TRUE(item);
  // Making the row current is enough to open the project, and the opening finishes later, hence
  // the wait.
  nav->list()->setCurrentItem(item);
  QTRY_VERIFY(m->opened() && m->opened()->id == path);
  // The list is refilled for the open project; its row is the current one, in bold.
  QTRY_VERIFY(nav->list()->currentItem() && nav->list()->currentItem()->data(0, Qt::AccessibleTextRole) ==
                                                QStringLiteral("recent.") + path);
  EXPECT_EQ(nav->list()->currentItem()->font(0).weight(), QFont::DemiBold);
}

TEST(NavigatorProjectRules, Captions) {
  // The account's own list knows p1 at revision 7 and has no p9, so captions for p9 go without the
  // revision part.
  std::vector<ProjectItem> own(1);
  own[0].projectId = QStringLiteral("p1");
  own[0].revision = 7;
  const struct {
    RecentFile file;
    QString caption;
  } cases[] = {
      {entry(RecentFile::Kind::server, QStringLiteral("p1"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("서버 · r7 · d")},
      {entry(RecentFile::Kind::server, QStringLiteral("p9"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("서버 · d")},
      {entry(RecentFile::Kind::server, QStringLiteral("p1"), QStringLiteral("A"), std::nullopt), QStringLiteral("서버 · r7")},
      {entry(RecentFile::Kind::server, QStringLiteral("p9"), QStringLiteral("A"), std::nullopt), QStringLiteral("서버")},
      {entry(RecentFile::Kind::shared, QStringLiteral("p2"), QStringLiteral("A"), std::nullopt), QStringLiteral("공유받음")},
      {entry(RecentFile::Kind::local, QDir::homePath() + QStringLiteral("/m/a.vpp"), QStringLiteral("A"), std::nullopt),
       QStringLiteral("이 컴퓨터 · ~/m/a.vpp")},
  };
  // A caption joins its parts with a dot and a missing part leaves no stray separator: p1 with
  // detail d gives kind, r7 and d, while p9 without detail gives the kind alone. A local path
  // under the home directory is shortened to start with ~.
  for (const auto& c : cases) EXPECT_EQ(NavigatorRules::caption(c.file, own), c.caption) << c.caption.toStdString();
}
