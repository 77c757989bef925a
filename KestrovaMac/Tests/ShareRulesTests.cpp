// The share sheet's rules: how the rights hang together and what goes to the server.
#include "Main/ShareRules.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Fills in five keys with "view" on, so a comparison with a result covers the whole map: a right
// that moves without being asked to fails the test just like one that stays put.
QMap<QString, bool> perms(bool edit, bool saveOwner, bool saveOwn = false, bool print = false) {
  return {{"view", true}, {"edit", edit}, {"saveOwner", saveOwner}, {"saveOwn", saveOwn}, {"print", print}};
}

} // namespace

TEST(ShareRules, TickingARightMovesItsPartner) {
  struct Case {
    const char* what;
    QMap<QString, bool> before;
    const char* key;
    bool on;
    QMap<QString, bool> after;
  } cases[] = {
      {"edit brings saving to the owner", perms(false, false), "edit", true, perms(true, true)},
      {"no edit, no saving to the owner", perms(true, true), "edit", false, perms(false, false)},
      {"saving to the owner brings edit", perms(false, false), "saveOwner", true, perms(true, true)},
      {"edit may stay alone", perms(true, true), "saveOwner", false, perms(true, false)},
      {"view stays", perms(false, false), "view", false, perms(false, false)},
      {"others alone", perms(false, false), "print", true, perms(false, false, false, true)},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareRules::toggled(c.before, c.key, c.on), c.after) << c.what;
  // With false, "edit" and "saveOwner" are dropped and "saveOwn" stays; with true the same map
  // comes back unchanged.
  EXPECT_EQ(ShareRules::scoped(perms(true, true, true), false), perms(false, false, true));
  EXPECT_EQ(ShareRules::scoped(perms(true, true, true), true), perms(true, true, true));
  EXPECT_FALSE(ShareRules::enabled("view", true));
  EXPECT_FALSE(ShareRules::enabled("edit", false));
  EXPECT_TRUE(ShareRules::enabled("saveOwn", false));
  EXPECT_FALSE(ShareRules::hint(perms(false, false)));
  EXPECT_NE(*ShareRules::hint(perms(true, true)), *ShareRules::hint(perms(true, false)));
}

TEST(ShareRules, WhatIsSentAndWhatIsRead) {
  // The blanks and the tab around the address are cut, and the true flag sends a null "diagramId"
  // although "d1" was passed in.
  EXPECT_EQ(ShareRules::body(" \tbora@example.com\t ", true, "d1", ShareRules::initialPerms()),
            (nlohmann::json{{"email", "bora@example.com"}, {"diagramId", nullptr}, {"view", true}, {"edit", false},
                            {"saveOwner", false}, {"saveOwn", false}, {"print", false}}));
  EXPECT_EQ(ShareRules::body("c", false, "d1", perms(false, false, false, true))["diagramId"], "d1");
  // Spaces and tabs are cut but a line feed is not: the last space goes, and the line feed before
  // it stays.
  EXPECT_EQ(ShareRules::trimmed(" a\n "), QStringLiteral("a\n"));
  // An address of blanks counts as none. The next two lines refuse a missing diagram id without
  // the whole flag, and a true first argument whatever the rest says.
  EXPECT_FALSE(ShareRules::canShare(false, "  \t", true, ""));
  EXPECT_FALSE(ShareRules::canShare(false, "a", false, ""));
  EXPECT_FALSE(ShareRules::canShare(true, "a", true, ""));
  EXPECT_TRUE(ShareRules::canShare(false, "a", false, "d1"));
  EXPECT_TRUE(ShareRules::items(nlohmann::json::array()).isEmpty());
  // One entry that is no object, here the 3, empties the whole list instead of being skipped.
  EXPECT_TRUE(ShareRules::items({{"items", {{{"a", 1}}, 3}}}).isEmpty());
  EXPECT_EQ(ShareRules::items({{"items", {{{"a", 1}}}}}).size(), 1);
  // The text "true" is not the boolean true and grants nothing.
  EXPECT_FALSE(ShareRules::granted({{"edit", "true"}}, "edit"));
}
