// The project list rules as case tables: sort keys and remembered sorts, ordering, the search
// syntax and matching, tag cleaning, splitting, limits and counts, the purge words, the row date
// and member texts, and how long ago a date was.
#include "Views/Ago.h"
#include "Views/FileList.h"
#include "Projects/ServerProjectsSheet.h"

#include "KestrovaServer/Words.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using FileList::Key;
using FileList::Sort;

QDateTime utc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

std::string str(const QString& s) { return s.toStdString(); }
std::string joined(const QStringList& l) { return str(l.join(QLatin1Char('|'))); }

// The first key a tab offers is also its default, sorted descending. A tab of unknown name is
// treated like mine.
TEST(FileListTest, KeysAndDefaultsPerTab) {
  struct Case {
    const char* tab;
    QList<Key> keys;
    const char* first;
  };
  const Case cases[] = {
      {"mine", {Key::modified, Key::created, Key::name}, "modified"},
      {"sharing", {Key::shared, Key::modified, Key::created, Key::name}, "shared"},
      {"shared", {Key::shared, Key::modified, Key::created, Key::name}, "shared"},
      {"trash", {Key::trashed, Key::modified, Key::created, Key::name}, "trashed"},
      {"other", {Key::modified, Key::created, Key::name}, "modified"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileList::keys(QString::fromLatin1(c.tab)), c.keys) << c.tab;
    EXPECT_EQ(FileList::defaultSort(QString::fromLatin1(c.tab)), (Sort{QString::fromLatin1(c.first), false})) << c.tab;
  }
}

TEST(FileListTest, RememberedSortsReadAsTheRulesSay) {
  struct Case {
    const char* stored;
    const char* tab;
    Sort want;
  };
  // A stored sort falls back to the tab's default when the tab is absent, when its key isn't
  // offered there, as shared isn't in mine, or when the data can't be read as a map. One bad entry
  // spoils the whole map: trash without "ascending" makes even the complete entry for mine count
  // as unreadable.
  const Case cases[] = {
      {"", "mine", {"modified", false}},
      {R"({"mine":{"key":"name","ascending":true}})", "mine", {"name", true}},
      {R"({"mine":{"key":"name","ascending":true}})", "shared", {"shared", false}},
      {R"({"mine":{"key":"shared","ascending":true}})", "mine", {"modified", false}},
      // A key of no known name counts as modified, which mine offers: given back as stored.
      {R"({"mine":{"key":"colour","ascending":true}})", "mine", {"colour", true}},
      {"not json", "trash", {"trashed", false}},
      {R"({"mine":{"key":"name","ascending":true},"trash":{"key":"name"}})", "mine", {"modified", false}},
      {R"([1,2])", "sharing", {"shared", false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileList::sortIn(QByteArray(c.stored), QString::fromLatin1(c.tab)), c.want) << c.stored << " " << c.tab;
  // Remembering over unreadable data leaves a map with that one tab.
  const QByteArray after = FileList::rememberedIn("not json", {QStringLiteral("name"), true}, QStringLiteral("trash"));
  // Compared byte for byte: the stored form is compact JSON with its keys in alphabetical order.
  EXPECT_EQ(after, QByteArray(R"({"trash":{"ascending":true,"key":"name"}})"));
  // Adding a second tab must keep the first. The sort used for mine, created descending, differs
  // from that tab's default, so reading it back proves it was stored and not merely filled in.
  const QByteArray both = FileList::rememberedIn(after, {QStringLiteral("created"), false}, QStringLiteral("mine"));
  EXPECT_EQ(FileList::sortIn(both, QStringLiteral("trash")), (Sort{QStringLiteral("name"), true}));
  EXPECT_EQ(FileList::sortIn(both, QStringLiteral("mine")), (Sort{QStringLiteral("created"), false}));
}

TEST(FileListTest, ARememberedSortHoldsInANewSettingsInstance) {
  QTemporaryDir dir;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  // Format and path apply only to QSettings objects created afterwards, so both are set before the
  // first one. They point into the temporary directory, which keeps the test out of the user's own
  // settings.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  // Unreadable data is put in first to show that reading gives the default and that remember then
  // writes over it without failing.
  QSettings().setValue(QLatin1String(FileList::sortEntry), QByteArray("garbage"));
  EXPECT_EQ(FileList::sort(QStringLiteral("mine")), (Sort{QStringLiteral("modified"), false}));
  FileList::remember({QStringLiteral("name"), true}, QStringLiteral("mine"));
  EXPECT_EQ(FileList::sort(QStringLiteral("mine")), (Sort{QStringLiteral("name"), true}));
  EXPECT_EQ(FileList::sort(QStringLiteral("trash")), (Sort{QStringLiteral("trashed"), false}));
}

// The id tells items apart in the result even when their values are equal or absent, which is what
// the cases on ties rely on.
struct Item {
  std::optional<QString> value;
  int id;
};

// Sorts and gives back the ids in their new order. The call counter makes sure that values are
// fetched once per item beforehand and not again in each comparison.
QList<int> order(const QList<Item>& items, Sort sort) {
  QList<int> out;
  int calls = 0;
  for (const Item& i : FileList::sorted(items, sort, [&](const Item& i, Key) {
         ++calls;
         return i.value;
       }))
    out.append(i.id);
  EXPECT_EQ(calls, items.size()) << "the value function is asked once per item";
  return out;
}

TEST(FileListTest, SortingOrdersNamesDatesAndAbsentValues) {
  const std::optional<QString> none;
  struct Case {
    const char* what;
    QList<Item> items;
    Sort sort;
    QList<int> want;
  };
  // The same moment is written with and without milliseconds in a and aMs. The offset matters in
  // b: 10:00+09:00 is 01:00 UTC on May 2, still after a.
  const QString a = QStringLiteral("2024-05-01T10:00:00Z"), aMs = QStringLiteral("2024-05-01T10:00:00.000Z"),
                b = QStringLiteral("2024-05-02T10:00:00+09:00"), c = QStringLiteral("2024-06-01T00:00:00.250Z"),
                bad = QStringLiteral("yesterday");
  // Descending isn't ascending turned round. Ties keep their input order both ways, so with aMs
  // and a equal the results are 1, 2, 3 and 3, 1, 2, and absent values stay last both ways. An
  // unreadable date is a value, the oldest there is: first when ascending, and when descending
  // after the real dates but still before the absent ones.
  const Case cases[] = {
      // In the "ko" order Hangul goes before Latin letters.
      {"digits by value, case ignored, ties in input order",
       {{QStringLiteral("Plan 10"), 1}, {QStringLiteral("plan 9"), 2}, {QStringLiteral("Plan 9"), 3}, {QStringLiteral("가나"), 4}},
       {"name", true},
       {4, 2, 3, 1}},
      {"names descending", {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}, {"name", false}, {2, 1}},
      {"absent last ascending", {{none, 1}, {a, 2}, {none, 3}, {b, 4}}, {"modified", true}, {2, 4, 1, 3}},
      {"absent last descending", {{none, 1}, {a, 2}, {none, 3}, {b, 4}}, {"modified", false}, {4, 2, 1, 3}},
      {"fractions and none equal", {{aMs, 1}, {a, 2}, {c, 3}}, {"created", true}, {1, 2, 3}},
      {"fractions and none equal descending", {{aMs, 1}, {a, 2}, {c, 3}}, {"created", false}, {3, 1, 2}},
      {"no date is the distant past", {{a, 1}, {bad, 2}, {none, 3}}, {"trashed", true}, {2, 1, 3}},
      {"no date before absent descending", {{none, 3}, {bad, 2}, {a, 1}}, {"trashed", false}, {1, 2, 3}},
      {"an unknown key sorts as dates", {{b, 1}, {a, 2}}, {"colour", true}, {2, 1}},
  };
  for (const Case& k : cases) EXPECT_EQ(order(k.items, k.sort), k.want) << k.what;
}

TEST(FileListTest, SearchTextsParse) {
  struct Case {
    QString text;
    QStringList words, tags;
  };
  // Words and tags come out in lower case. Any number of leading # marks a tag, and a # with
  // nothing after it is dropped, so in "# x" the x is a plain word. The ideographic space U+3000
  // parts entries like an ordinary one.
  const Case cases[] = {
      {QStringLiteral("   Plan #Work ##notes # x"), {"plan", "x"}, {"work", "notes"}},
      {QStringLiteral("  \t \n"), {}, {}},
      {QStringLiteral("###"), {}, {}},
      {QStringLiteral("#DB\u3000설계"), {"설계"}, {"db"}},
  };
  for (const Case& c : cases) {
    const auto q = FileList::parse(c.text);
    EXPECT_EQ(q.words, c.words) << str(c.text);
    EXPECT_EQ(q.tags, c.tags) << str(c.text);
  }
}

TEST(FileListTest, ItemsMatchWordsTagsAndChosenTags) {
  const std::optional<QStringList> work = QStringList{QStringLiteral("Work")};
  const std::optional<QStringList> none;
  const QList<std::optional<QString>> planA{QStringLiteral("Plan A"), std::nullopt};
  // The search "pla" has to hit inside "Splat" here, as the other two texts don't hold it: words
  // match anywhere in a text, not only at its start.
  const QList<std::optional<QString>> shared{QStringLiteral("Budget"), QStringLiteral("Splat Kim"), QStringLiteral("k@x")};
  struct Case {
    const char* search;
    QStringList chosen;
    QList<std::optional<QString>> texts;
    std::optional<QStringList> tags;
    bool want;
  };
  // Every word must be found, so "plan zzz" fails on the second one although the first hits. A
  // #tag needs the item to have tags, while a plain word may hit either a text or a tag. Chosen
  // tags are compared without regard to case. With nothing searched and nothing chosen, even an
  // item without texts matches.
  const Case cases[] = {
      {"#work", {}, planA, work, true},
      {"#work", {}, planA, none, false},
      {"pla", {}, planA, none, true},
      {"pla", {}, shared, none, true},
      {"plan zzz", {}, planA, work, false},
      {"wor", {}, planA, work, true}, // the tags are part of the haystack
      {"", {"Other"}, planA, work, false},
      {"", {"WORK"}, planA, work, true},
      {"   ", {}, planA, none, true},
      {"#", {}, planA, none, true},
      {"", {}, {}, none, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileList::matches(FileList::parse(QString::fromUtf8(c.search)), c.chosen, c.texts, c.tags), c.want)
        << c.search << " chosen " << joined(c.chosen);
}

TEST(FileListTest, TagsCleanSplitAndDeduplicate) {
  struct Clean {
    QString in, out;
  };
  // Leading # and the space around them go, and each run of white space becomes one space, with
  // the no-break and zero width spaces counted as such. A # inside the tag stays, as in a#b, and a
  // tag of nothing but # ends up empty.
  const Clean cleans[] = {
      {QStringLiteral("  #  My\tTag\u00a0 x"), QStringLiteral("My Tag x")},
      {QStringLiteral("##a#b"), QStringLiteral("a#b")},
      {QStringLiteral("a\u200bb\nc"), QStringLiteral("a b c")},
      {QStringLiteral("#"), QString()},
  };
  for (const Clean& c : cleans) EXPECT_EQ(FileList::clean(c.in), c.out) << str(c.in);
  struct Split {
    QString in;
    QStringList out;
  };
  // Only commas part tags, the full width U+FF0C included, so "two words" stays one tag. Each
  // piece is cleaned, and empty pieces are dropped.
  const Split splits[] = {
      {QStringLiteral("a, b\uff0cc,,"), {"a", "b", "c"}},
      {QStringLiteral("two words, #x"), {"two words", "x"}},
      {QStringLiteral(" , "), {}},
  };
  for (const Split& s : splits) EXPECT_EQ(FileList::split(s.in), s.out) << str(s.in);
  // Tags that differ only in letter case are one tag, and the spelling met first is kept.
  EXPECT_EQ(FileList::unique({"Work", "work", "Home"}), (QStringList{"Work", "Home"}));
}

TEST(FileListTest, TagLimits) {
  QStringList twenty;
  for (int i = 0; i < 20; ++i) twenty.append(QString::number(i));
  // Thirty Hangul letters take 90 bytes in UTF-8 and still pass, so the limit is on characters.
  // The next text has 26 letters and 5 digits, 31 in all, one over the limit.
  const QString thirty(30, u'가');
  const QString long31 = QStringLiteral("abcdefghijklmnopqrstuvwxyz01234");
  struct Case {
    QStringList tags;
    std::optional<QString> want;
  };
  // The message names the first tag that is too long, cut to its first 12 characters; the 40
  // letters of z after it aren't mentioned. Exactly 20 tags and exactly 30 characters are still
  // allowed.
  const Case cases[] = {
      {twenty, std::nullopt},
      {twenty + QStringList{"x"}, L(QStringLiteral("태그는 파일마다 {0}개까지입니다."), 20)},
      {{thirty}, std::nullopt},
      {{"ok", long31, QString(40, u'z')}, L(QStringLiteral("태그는 {0}자까지입니다 — 「{1}…」"), 30, QStringLiteral("abcdefghijkl"))},
      // The count goes before the lengths.
      {twenty + QStringList{long31}, L(QStringLiteral("태그는 파일마다 {0}개까지입니다."), 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(FileList::problem(c.tags), c.want) << joined(c.tags);
}

TEST(FileListTest, TagCountsMostUsedFirstInFirstSeenForm) {
  // A and a together make 2, as do b and B, each shown in the spelling seen first. A file without
  // tags adds nothing.
  const QList<std::optional<QStringList>> lists{QStringList{"A", "b"}, QStringList{"a"}, std::nullopt, QStringList{"B", "c"}};
  const QList<FileList::TagCount> want{{"A", 2}, {"b", 2}, {"c", 1}};
  EXPECT_EQ(FileList::counts(lists), want);
  // The same tag twice in one list counts twice: the count is of tags, not of files holding them.
  const QList<FileList::TagCount> twice{{"x", 2}};
  EXPECT_EQ(FileList::counts({QStringList{"x", "X"}}), twice);
}

TEST(FileListTest, PurgeWords) {
  const QDateTime now = utc(2024, 5, 1, 10);
  const auto at = [&](qint64 secs) { return now.addSecs(secs).toString(Qt::ISODateWithMs); };
  struct Case {
    QString purge;
    QString want;
  };
  // Started days count in full: 36 hours are a day and a half and read as 2 days. Up to a day has
  // its own wording, here with 12 hours left, and a time already past reads as soon. Without a
  // readable date there are no words at all.
  const Case cases[] = {
      {at(36 * 3600), L(QStringLiteral("{0}일 뒤 삭제"), 2)},
      {at(12 * 3600), L(QStringLiteral("1일 안에 삭제"))},
      {at(-3600), L(QStringLiteral("곧 삭제"))},
      {QString(), QString()},
      {QStringLiteral("soon"), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(FileList::purgeWords(c.purge, now), c.want) << str(c.purge);
}

TEST(FileListTest, RowDatesAndMemberTexts) {
  EXPECT_EQ(ServerProjectsSheet::when(std::nullopt), QString());
  EXPECT_EQ(ServerProjectsSheet::when(QStringLiteral("no date")), QStringLiteral("no date"));
  const QTimeZone seoul(QByteArrayLiteral("Asia/Seoul"));
  // The zone is handed in so that the result doesn't depend on the machine: 10:00 UTC is 19:00 in
  // Seoul, nine hours ahead. Text that is no date is given back unchanged.
  EXPECT_EQ(ServerProjectsSheet::when(QStringLiteral("2024-05-01T10:00:00Z"), seoul), QStringLiteral("2024-05-01 19:00"));
  EXPECT_EQ(ServerProjectsSheet::when(QStringLiteral("2024-05-01T10:00:00.5Z"), seoul), QStringLiteral("2024-05-01 19:00"));

  using P = ProjectItem::Person;
  struct Case {
    std::vector<P> people;
    QString want;
  };
  // A missing or empty name falls back to the id. Two people are both written out, but with three
  // only the first is named and the other 2 are given as a number.
  const Case cases[] = {
      {{}, QString()},
      {{P{"a", QStringLiteral("A")}, P{"b", std::nullopt}}, QStringLiteral("A · b")},
      {{P{"a", QString()}}, QStringLiteral("a")},
      {{P{"a", QStringLiteral("A")}, P{"b", std::nullopt}, P{"c", QStringLiteral("C")}}, L(QStringLiteral("{0} 외 {1}명"), QStringLiteral("A"), 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(ServerProjectsSheet::people(c.people), c.want);
}

TEST(FileListTest, AgoInWords) {
  const QDateTime now = utc(2024, 5, 10, 12);
  // The seconds are taken away from now, so a positive number lies in the past and -600 is ten
  // minutes ahead, which still reads as just now.
  const auto at = [&](qint64 secs) { return std::optional<QString>(now.addSecs(-secs).toString(Qt::ISODate)); };
  struct Case {
    std::optional<QString> date;
    QString want;
  };
  // Units are rounded down: 15 days are 2 weeks, 65 days are 2 months and 800 days are 2 years. An
  // absent or unreadable date gives a dash.
  const Case cases[] = {
      {std::nullopt, QStringLiteral("—")},
      {QStringLiteral("bad"), QStringLiteral("—")},
      {at(30), L(QStringLiteral("방금"))},
      {at(-600), L(QStringLiteral("방금"))},
      {at(180), L(QStringLiteral("{0}분 전"), 3)},
      {at(2 * 3600 + 5), L(QStringLiteral("{0}시간 전"), 2)},
      {at(3 * 86400), L(QStringLiteral("{0}일 전"), 3)},
      {at(15 * 86400), L(QStringLiteral("{0}주 전"), 2)},
      {at(65 * 86400), L(QStringLiteral("{0}개월 전"), 2)},
      {at(800 * 86400), L(QStringLiteral("{0}년 전"), 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(ago(c.date, now), c.want) << str(c.date.value_or(QStringLiteral("(none)")));
}

} // namespace
