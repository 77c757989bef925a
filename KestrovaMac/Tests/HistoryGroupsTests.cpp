// Author groups of a project's history, the server's times read back, and the diagram line of a
// revision, case by case.
#include "History/HistoryGroups.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Without byName the item carries only the author's id, which a group then shows as its name.
HistoryItem item(qint64 revision, const QString& by, const QString& at, std::optional<QString> byName = std::nullopt) {
  HistoryItem i;
  i.revision = revision;
  i.by = by;
  i.byName = std::move(byName);
  i.at = at;
  return i;
}

// Minutes after 10:00 UTC on 1 May 2024, as the server writes it.
QString at(int minutes) {
  // Minutes are added to the instant, so at(40) is 10:40. The text carries its zone, without which
  // HistoryGroups::date refuses it.
  return QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()).addSecs(minutes * 60).toString(Qt::ISODateWithMs);
}

// Group sizes, newest group first.
std::vector<size_t> sizes(const std::vector<HistoryGroups::Group>& groups) {
  std::vector<size_t> out;
  for (const auto& g : groups) out.push_back(g.items.size());
  return out;
}

} // namespace

TEST(HistoryGroups, GroupsByAuthorWithGapsMeasuredFromTheOldestSoFar) {
  struct Case {
    const char* what;
    std::vector<HistoryItem> items;
    std::vector<size_t> sizes;
  };
  // Items are listed newest first, and each is measured against the oldest one already in the
  // group. In the chain, 40 to 20 and 20 to 0 are both under 30 minutes, so all three join
  // although they span 40. A gap of exactly 30 splits. An unreadable time joins neither neighbour,
  // and an item newer than the one before it starts its own group.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"10 minutes apart", {item(2, "a", at(10)), item(1, "a", at(0))}, {2}},
      {"29 minutes apart", {item(2, "a", at(29)), item(1, "a", at(0))}, {2}},
      {"exactly the gap", {item(2, "a", at(30)), item(1, "a", at(0))}, {1, 1}},
      {"a chain of 20-minute steps", {item(3, "a", at(40)), item(2, "a", at(20)), item(1, "a", at(0))}, {3}},
      {"a, b, a", {item(3, "a", at(2)), item(2, "b", at(1)), item(1, "a", at(0))}, {1, 1, 1}},
      {"a time that is none", {item(3, "a", at(2)), item(2, "a", QStringLiteral("yesterday")), item(1, "a", at(0))}, {1, 1, 1}},
      {"out of order", {item(2, "a", at(0)), item(1, "a", at(5))}, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(sizes(HistoryGroups::of(c.items, 30)), c.sizes) << c.what;

  // Only the newer item has a name, and the group takes it. `to` is the newest time and `from` the
  // oldest, both kept as the server's text.
  const auto one = HistoryGroups::of({item(2, "a", at(10), QStringLiteral("Ann")), item(1, "a", at(0))}, 30);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].byName, "Ann");
  EXPECT_EQ(one[0].to, at(10));
  EXPECT_EQ(one[0].from, at(0));
  EXPECT_EQ(one[0].items[0].revision, 2);
  EXPECT_EQ(HistoryGroups::of({item(1, "m7", at(0))}, 30)[0].byName, "m7");
}

TEST(HistoryGroups, ReadsServerTimes) {
  const QDateTime expected(QDate(2024, 5, 1), QTime(10, 20, 30, 123), QTimeZone::utc());
  // QDateTime holds milliseconds, so .123456 reads as .123.
  EXPECT_EQ(HistoryGroups::date(QStringLiteral("2024-05-01T10:20:30.123456Z")), expected);
  EXPECT_EQ(HistoryGroups::date(QStringLiteral("2024-05-01T10:20:30Z")), expected.addMSecs(-123));
  // 19:20:30 at +09:00 is 10:20:30 UTC; the comparison is between instants, not between written
  // forms.
  EXPECT_EQ(HistoryGroups::date(QStringLiteral("2024-05-01T19:20:30+09:00")), expected.addMSecs(-123));
  // A date, a time and a zone are all required; each of these texts lacks at least one.
  for (const char* none : {"", "yesterday", "2024-05-01", "2024-05-01T10:20:30", "10:20:30Z"})
    EXPECT_FALSE(HistoryGroups::date(QString::fromLatin1(none))) << none;
  // The display functions hand back text they cannot read unchanged, so the user still sees
  // something.
  EXPECT_EQ(HistoryGroups::dateTime(QStringLiteral("not a time")), "not a time");
  EXPECT_EQ(HistoryGroups::time(QStringLiteral("not a time")), "not a time");
}

TEST(HistoryGroups, DiagramLineShowsTheOpenOneFirstAndCountsTheRest) {
  const auto unknown = [](const QString&) -> std::optional<QString> { return std::nullopt; };
  const QStringList five = {"a", "b", "c", "d", "e"};
  // At most three names are shown, the open diagram's moved to the front: c, then a and b, which
  // leaves 5 - 3 = 2 for the suffix. The lookup finds nothing, so the ids stand in for names.
  EXPECT_EQ(HistoryGroups::diagramNames(five, QStringLiteral("c"), unknown), "c · a · b +2");
  // An open diagram that the revision did not touch is not added to the line.
  EXPECT_EQ(HistoryGroups::diagramNames(five, QStringLiteral("x"), unknown), "a · b · c +2");
  EXPECT_EQ(HistoryGroups::diagramNames({}, std::nullopt, unknown), "");
  const auto known = [](const QString& id) -> std::optional<QString> {
    return id == "d1" ? std::optional<QString>(QStringLiteral("주문")) : std::optional<QString>(QStringLiteral("고객"));
  };
  EXPECT_EQ(HistoryGroups::diagramNames({"d1", "d2"}, std::nullopt, known), "주문 · 고객");
}
