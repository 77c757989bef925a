// The recent-files list: its stored form (a bad entry costs only itself), the key per member and
// server, remembering with pins kept while trimming, the shown list and the menu's entries.
#include "Window/RecentRules.h"

#include <gtest/gtest.h>

namespace {
// An entry whose name equals its id, with a fixed time well before now. The pin is set only when
// asked for and otherwise left absent, because an absent pin and a false one don't compare equal.
RecentFile entry(const QString& id, RecentFile::Kind kind = RecentFile::Kind::server, bool pinned = false) {
  RecentFile e;
  e.kind = kind;
  e.id = id;
  e.name = id;
  e.at = QDateTime::fromSecsSinceEpoch(1700000000);
  if (pinned) e.pinned = true;
  return e;
}
const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000);
} // namespace

// Encodes and decodes a full entry and a bare one, then damages the stored array to show that
// decoding drops bad elements one at a time.
TEST(WindowRecent, StoredFormRoundTripsAndSkipsOnlyTheBadEntry) {
  RecentFile full = entry(QStringLiteral("/tmp/a.vpp"), RecentFile::Kind::local, true);
  full.detail = QStringLiteral("/tmp/a.vpp");
  // The length is given because these are raw bytes, not text; they have to come back unchanged
  // from the JSON form.
  full.bookmark = QByteArray("\x01\x02", 2);
  const QList<RecentFile> list{full, entry(QStringLiteral("p1"))};
  EXPECT_EQ(RecentFiles::decode(RecentFiles::encode(list)), list);

  const auto json = nlohmann::json::parse(RecentFiles::encode(list).toStdString());
  // An absent pin is stored as no key at all, which lets decoding give back an absent pin instead
  // of a false one.
  EXPECT_FALSE(json[1].contains("pinned"));
  EXPECT_DOUBLE_EQ(json[1]["at"].get<double>(), RecentFiles::stamp(QDateTime::fromSecsSinceEpoch(1700000000)));

  nlohmann::json stored = json;
  // An unknown kind goes between the two good entries, and an entry without a time and a bare
  // string go after them. Of the five elements decoding must return the first and the third, in
  // their old order.
  stored.insert(stored.begin() + 1, nlohmann::json{{"kind", "cloud"}, {"id", "x"}, {"name", "x"}, {"at", 1}});
  stored.push_back({{"kind", "server"}, {"id", "y"}, {"name", "y"}}); // no "at"
  stored.push_back("not an entry");
  EXPECT_EQ(RecentFiles::decode(QByteArray::fromStdString(stored.dump())), list) << "the pinned entry survives";
  // Text that isn't JSON gives an empty list, not an exception.
  EXPECT_TRUE(RecentFiles::decode("{not json").isEmpty());
}

// Both entries read as not pinned, yet they differ: equality looks at the stored optional, not at
// isPinned().
TEST(WindowRecent, EqualityKeepsAbsentAndFalsePinApart) {
  RecentFile a = entry(QStringLiteral("p"));
  RecentFile b = a;
  b.pinned = false;
  EXPECT_FALSE(a.isPinned());
  EXPECT_FALSE(b.isPinned());
  EXPECT_NE(a, b);
}

// The key takes only the host from the server address, so scheme and port 8443 drop out and
// another port on that host shares the list. A server text without a host is used as it stands,
// and no session at all has a key of its own.
TEST(WindowRecent, KeyPerMemberAndHost) {
  Session s;
  s.server = QStringLiteral("https://models.example:8443");
  s.member.memberId = QStringLiteral("m7");
  EXPECT_EQ(RecentRules::key(s), QStringLiteral("kestrova.recent.m7@models.example"));
  s.server = QStringLiteral("not a url");
  EXPECT_EQ(RecentRules::key(s), QStringLiteral("kestrova.recent.m7@not a url"));
  EXPECT_EQ(RecentRules::key(std::nullopt), QStringLiteral("kestrova.recent.signed-out"));
}

// The list starts with 32 entries, 30 of them unpinned and a pinned one at each end. Adding
// "fresh" makes 31 unpinned, one over the limit. The entry to go is p29, although the pinned one
// behind it is last in the list, so trimming can't simply cut the end.
TEST(WindowRecent, RememberPutsFirstKeepsThePinAndTrimsOnlyUnpinned) {
  QList<RecentFile> list;
  list.push_back(entry(QStringLiteral("pinned-old"), RecentFile::Kind::server, true));
  for (int i = 0; i < 30; ++i) list.push_back(entry(QStringLiteral("p%1").arg(i)));
  list.push_back(entry(QStringLiteral("pinned-older"), RecentFile::Kind::server, true));

  EXPECT_TRUE(RecentRules::remember(list, QStringLiteral("fresh"), QStringLiteral("Fresh"), 3, {}, now));
  EXPECT_EQ(list.front().id, QStringLiteral("fresh"));
  EXPECT_EQ(list.front().at, now);
  EXPECT_EQ(list.size(), 32); // 30 unpinned and the 2 pinned: p29, the oldest unpinned, went
  EXPECT_EQ(list.back().id, QStringLiteral("pinned-older"));
  EXPECT_FALSE(std::any_of(list.begin(), list.end(), [](const RecentFile& e) { return e.id == QLatin1String("p29"); }));

  // Remembering an id already listed moves it to the front instead of adding a second one, and its
  // pin goes with it.
  EXPECT_TRUE(RecentRules::remember(list, QStringLiteral("pinned-old"), QStringLiteral("Again"), 4, {}, now));
  EXPECT_EQ(list.front().id, QStringLiteral("pinned-old"));
  EXPECT_TRUE(list.front().isPinned());
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const RecentFile& e) { return e.id == QLatin1String("pinned-old"); }), 1);

  // Unsaved new projects and past revisions are refused with false, as their ids don't name
  // something that can be reopened from the list.
  EXPECT_FALSE(RecentRules::remember(list, QStringLiteral("new:Shop"), QStringLiteral("Shop"), std::nullopt, {}, now));
  EXPECT_FALSE(RecentRules::remember(list, QStringLiteral("past:p1@r2"), QStringLiteral("P"), std::nullopt, {}, now));
}

// The kind is found by looking the id up in the two lists, and a path makes the entry local. Each
// call puts its entry first, so the checks below run in the reverse of the order remembered.
TEST(WindowRecent, KindAndDetailComeFromTheServerLists) {
  std::vector<ProjectItem> projects(1);
  projects[0].projectId = QStringLiteral("own");
  projects[0].sourceFile = QStringLiteral("shop.vpp");
  std::vector<SharedItem> shared(1);
  shared[0].projectId = QStringLiteral("theirs");
  shared[0].ownerEmail = QStringLiteral("kim@example.com");
  shared[0].ownerName = QStringLiteral("Kim");
  const RecentRules::Lists lists{&projects, &shared};
  QList<RecentFile> list;
  RecentRules::remember(list, QStringLiteral("own"), QStringLiteral("Own"), 1, lists, now);
  RecentRules::remember(list, QStringLiteral("theirs"), QStringLiteral("Theirs"), 1, lists, now);
  RecentRules::remember(list, QStringLiteral("/tmp/x.vpp"), QStringLiteral("x"), std::nullopt, lists, now);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].kind, RecentFile::Kind::local);
  EXPECT_EQ(list[0].detail, QStringLiteral("/tmp/x.vpp"));
  EXPECT_EQ(list[1].kind, RecentFile::Kind::shared);
  // A shared project's detail joins the owner's name and address with a space; an own project
  // shows its source file instead.
  EXPECT_EQ(list[1].detail, QStringLiteral("Kim kim@example.com"));
  EXPECT_EQ(list[2].kind, RecentFile::Kind::server);
  EXPECT_EQ(list[2].detail, QStringLiteral("shop.vpp"));
}

// forget removes every entry with the id, here both "a" entries, and returns false when there was
// none. clearUnpinned then drops "c" and leaves the pinned "b".
TEST(WindowRecent, ForgetClearAndPin) {
  QList<RecentFile> list{entry(QStringLiteral("a")), entry(QStringLiteral("b"), RecentFile::Kind::server, true),
                         entry(QStringLiteral("a"))};
  EXPECT_FALSE(RecentRules::forget(list, QStringLiteral("none")));
  EXPECT_TRUE(RecentRules::forget(list, QStringLiteral("a")));
  EXPECT_EQ(list.size(), 1);
  list.push_back(entry(QStringLiteral("c")));
  RecentRules::clearUnpinned(list);
  ASSERT_EQ(list.size(), 1);
  EXPECT_TRUE(RecentRules::togglePin(list, QStringLiteral("b")));
  // Unpinning clears the optional instead of storing false, so the entry equals one that was never
  // pinned.
  EXPECT_EQ(list[0].pinned, std::nullopt);
  RecentRules::togglePin(list, QStringLiteral("b"));
  EXPECT_EQ(list[0].pinned, true);
}

// Without a time the list is returned whole. With one, "gone" is hidden because neither server
// list holds it, while the local file needs no listing. "late" isn't listed either, but its time
// is 10 seconds after the given one, so the lists may simply be too old to know it.
TEST(WindowRecent, ShownHidesServerEntriesNoLongerListed) {
  std::vector<ProjectItem> projects(1);
  projects[0].projectId = QStringLiteral("kept");
  const std::vector<SharedItem> shared;
  const RecentRules::Lists lists{&projects, &shared};
  RecentFile late = entry(QStringLiteral("late"));
  late.at = now.addSecs(10);
  const QList<RecentFile> list{entry(QStringLiteral("kept")), entry(QStringLiteral("gone")),
                               entry(QStringLiteral("/f.vpp"), RecentFile::Kind::local), late};
  EXPECT_EQ(RecentRules::shown(list, std::nullopt, lists), list);
  const auto shown = RecentRules::shown(list, now, lists);
  QStringList ids;
  for (const auto& e : shown) ids << e.id;
  EXPECT_EQ(ids, (QStringList{QStringLiteral("kept"), QStringLiteral("/f.vpp"), QStringLiteral("late")}));
}

// Pinned are e3, e10 and e17, which take the first three places even though e17 lies beyond the
// fifteenth. The twelve places left go to the unpinned in list order: e0 to e2, e4 to e9 and e11
// to e13, so e13 is last.
TEST(WindowRecent, MenuHoldsPinnedFirstThenTheNewestUpToFifteen) {
  QList<RecentFile> shown;
  for (int i = 0; i < 20; ++i) shown.push_back(entry(QStringLiteral("e%1").arg(i), RecentFile::Kind::server, i % 7 == 3));
  const auto menu = RecentRules::menu(shown);
  ASSERT_EQ(menu.size(), 15);
  EXPECT_EQ(menu[0].id, QStringLiteral("e3"));
  EXPECT_EQ(menu[1].id, QStringLiteral("e10"));
  EXPECT_EQ(menu[2].id, QStringLiteral("e17"));
  EXPECT_EQ(menu[3].id, QStringLiteral("e0"));
  EXPECT_EQ(menu[14].id, QStringLiteral("e13"));
}

// A local entry takes the file name from the path in its id. The other kinds show their detail,
// and without one only the kind is shown, with no separator left hanging.
TEST(WindowRecent, WhereTexts) {
  RecentFile e = entry(QStringLiteral("/home/kim/shop.vpp"), RecentFile::Kind::local);
  EXPECT_EQ(RecentFile::where(e), QStringLiteral("이 컴퓨터 · shop.vpp"));
  e.kind = RecentFile::Kind::server;
  EXPECT_EQ(RecentFile::where(e), QStringLiteral("서버"));
  e.detail = QStringLiteral("shop.vpp");
  EXPECT_EQ(RecentFile::where(e), QStringLiteral("서버 · shop.vpp"));
  e.kind = RecentFile::Kind::shared;
  EXPECT_EQ(RecentFile::where(e), QStringLiteral("공유받음 · shop.vpp"));
}
