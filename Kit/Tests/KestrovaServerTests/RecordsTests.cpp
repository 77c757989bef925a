/*
 * Checks that records decode from JSON, write themselves back, compare, hash and put their rights
 * into words. A test takes a well-formed document, spoils a copy of it and decodes that: a broken
 * rule must end in DecodeError, which decodes() turns into false. Round trips compare records
 * rather than JSON, because an optional that came in as null is left out when written. The shared
 * project document is const, so the tests do not depend on their order.
 */
#include "KestrovaServer/JsonFields.h"
#include "KestrovaServer/MemberSettings.h"
#include "KestrovaServer/ProjectHistory.h"
#include "KestrovaServer/ProjectItem.h"
#include "KestrovaServer/RecentProject.h"
#include "KestrovaServer/SharedItem.h"
#include "KestrovaServer/TrashItem.h"
#include "KestrovaServer/Words.h"

#include <gtest/gtest.h>

#include <ostream>
#include <unordered_set>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace with
// QString. It makes failures show readable text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using json = nlohmann::json;

namespace {

// Only DecodeError counts as a refusal; an exception of another type escapes and fails the test.
template <typename T>
bool decodes(const json& j) {
  try {
    T::fromJson(j);
    return true;
  } catch (const DecodeError&) {
    return false;
  }
}

// Holds three cases at once: a key the test never asks for (extra), an optional that is null (the
// person's name) and an optional that is absent (sourceFile).
const json project = json::parse(R"({"projectId": "p1", "name": "설계", "revision": 3, "extra": {"x": 1},
  "sharedWith": [{"loginId": "a@b.c", "name": null}], "tags": ["t"]})");

} // namespace

TEST(Records, ProjectItemRequiredOptionalAndTypes) {
  const ProjectItem p = ProjectItem::fromJson(project);
  EXPECT_EQ(p.id(), "p1");
  EXPECT_EQ(p.revision, 3);
  EXPECT_FALSE(p.sourceFile);
  ASSERT_TRUE(p.sharedWith);
  EXPECT_FALSE((*p.sharedWith)[0].name);
  EXPECT_EQ(ProjectItem::fromJson(p.toJson()), p);

  // A required key must be present and not null, while an optional may be null but not of a wrong
  // type. For integers the value counts, not the spelling: 3.0 passes and 3.5 does not. One bad
  // list element refuses the whole record.
  const struct {
    const char* name;
    std::function<void(json&)> change;
    bool ok;
  } cases[] = {
      {"required key null", [](json& j) { j["name"] = nullptr; }, false},
      {"required key missing", [](json& j) { j.erase("projectId"); }, false},
      {"integer as text", [](json& j) { j["revision"] = "3"; }, false},
      {"integer with a fraction", [](json& j) { j["revision"] = 3.5; }, false},
      {"integer written as 3.0", [](json& j) { j["revision"] = 3.0; }, true},
      {"optional null", [](json& j) { j["sourceFile"] = nullptr; }, true},
      {"optional of another type", [](json& j) { j["sourceFile"] = 1; }, false},
      {"one bad list element", [](json& j) { j["sharedWith"].push_back({{"name", "x"}}); }, false},
      {"tag of another type", [](json& j) { j["tags"].push_back(1); }, false},
      {"not an object", [](json& j) { j = json::array(); }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one change cannot hide the effect of the next.
    json j = project;
    c.change(j);
    EXPECT_EQ(decodes<ProjectItem>(j), c.ok) << c.name;
  }
  // A whole list fails with one bad record.
  EXPECT_FALSE(decodes<Items<ProjectItem>>(json{{"items", {project, json{{"projectId", "p2"}}}}}));
  // The same record twice stays two items: a list is not thinned by id.
  EXPECT_EQ(Items<ProjectItem>::fromJson(json{{"items", {project, project}}}).items.size(), 2u);
}

TEST(Records, AbsentDiffersFromEmpty) {
  ProjectItem a = ProjectItem::fromJson(project);
  ProjectItem b = a;
  // a has no tags at all and b has an empty list; equality and the written JSON must both keep
  // them apart.
  a.tags.reset();
  b.tags = QStringList();
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a.toJson().contains("tags"));
  EXPECT_TRUE(b.toJson().contains("tags"));
  const json written = ProjectItem::fromJson(project).toJson();
  EXPECT_FALSE(written.contains("sourceFile"));
  // The name came in as null and goes out as a missing key, not as null.
  EXPECT_FALSE(written["sharedWith"][0].contains("name"));
}

TEST(Records, PersonsHashOverBothFields) {
  const ProjectItem::Person a{"a@b.c", std::nullopt};
  const ProjectItem::Person b{"a@b.c", QStringLiteral("")};
  // Three values go in and two remain: the repeated a is dropped, while a missing name and an
  // empty name count as different persons.
  std::unordered_set<ProjectItem::Person> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
  // Equal persons must hash alike, or a hashed container would not find them again.
  EXPECT_EQ(qHash(a), qHash(ProjectItem::Person{"a@b.c", std::nullopt}));
}

TEST(Records, SharedTrashRecentSettingsAndHistory) {
  const json shared = json::parse(R"({"projectId": "p", "name": "n", "ownerEmail": "o@b.c",
    "project": {"view": true, "edit": null}, "diagrams": [{"diagramId": "d", "print": false}]})");
  const SharedItem s = SharedItem::fromJson(shared);
  EXPECT_TRUE(s.project->view.value_or(false));
  // A null right reads as no value, which is not the same as false.
  EXPECT_FALSE(s.project->edit);
  EXPECT_EQ(SharedItem::fromJson(s.toJson()), s);
  json noDiagrams = shared;
  noDiagrams.erase("diagrams");
  EXPECT_FALSE(decodes<SharedItem>(noDiagrams));

  const json trash = json::parse(R"({"projectId": "p", "name": "n", "revision": 1, "trashedOn": "2025-01-01T00:00:00Z",
    "purgeOn": "2025-01-31T00:00:00.5Z"})");
  // The time stays the text that came in, with its fraction of a second.
  EXPECT_EQ(TrashItem::fromJson(trash).purgeOn, "2025-01-31T00:00:00.5Z");
  json noPurge = trash;
  noPurge.erase("purgeOn");
  EXPECT_FALSE(decodes<TrashItem>(noPurge));

  const json recent = json::parse(R"({"projectId": "p", "name": "n", "kind": "shared", "openedOn": "t", "pinned": false})");
  EXPECT_TRUE(RecentProject::fromJson(recent).shared());
  // shared() wants the exact word: another case or a trailing space makes it false. An unexpected
  // kind still decodes without an error.
  for (const char* kind : {"Shared", "shared ", "own"}) {
    json j = recent;
    j["kind"] = kind;
    EXPECT_FALSE(RecentProject::fromJson(j).shared()) << kind;
  }
  const RecentProject made("p", "n", "own", std::nullopt, QStringLiteral("o@b.c"), std::nullopt, "t", true);
  EXPECT_EQ(made.id(), "p");
  EXPECT_EQ(RecentProject::fromJson(made.toJson()), made);

  EXPECT_EQ(MemberSettings::fromJson(json{{"trashDays", 30}, {"notifyMail", true}}).lang, std::nullopt);
  // notifyMail is required, whereas the missing lang above simply has no value.
  EXPECT_FALSE(decodes<MemberSettings>(json{{"trashDays", 30}}));

  const json page = json::parse(R"({"projectId": "p", "revision": 9, "floor": 2, "versions": [],
    "items": [{"revision": 9, "by": "m", "at": "t", "rows": 4, "diagrams": ["d"], "label": null}]})");
  const ProjectHistory h = ProjectHistory::fromJson(page);
  EXPECT_FALSE(h.next);
  // A history item is identified by its revision.
  EXPECT_EQ(h.items[0].id(), 9);
  EXPECT_EQ(ProjectHistory::fromJson(h.toJson()), h);
  json bigNext = page;
  // This is 2^53 + 1, which a double cannot hold; a detour through one would give
  // 9007199254740992.
  bigNext["next"] = 9007199254740993LL;
  EXPECT_EQ(ProjectHistory::fromJson(bigNext).next, 9007199254740993LL);
}

TEST(Records, RightsWordsAndShareLine) {
  // Checked in whatever language the tests run in: order, filtering and separators are the rule.
  using P = SharedItem::Permissions;
  using D = SharedItem::Diagram;
  const QString view = L("보기"), edit = L("편집"), print = L("인쇄");
  const QString dot = QStringLiteral(" \u00B7 ");
  EXPECT_EQ(P{}.words(), "");
  // A right that is false and one that is absent are both left out, without a stray separator.
  EXPECT_EQ((P{true, false, std::nullopt, std::nullopt, true}).words(), view + dot + print);
  EXPECT_EQ((P{false, true}).words(), edit);
  EXPECT_EQ((P{true, true, true, true, true}).words(),
            QStringList({view, edit, L("공유자 저장소에 저장"), L("본인 저장소에 저장"), print}).join(dot));

  SharedItem s;
  s.project = P{true};
  // Project rights take precedence: the diagrams carry rights of their own here, yet the line
  // names just the project's.
  s.diagrams = {D{"a", std::nullopt, true}, D{"b", true}};
  EXPECT_EQ(s.words(), view);
  s.project.reset();
  s.diagrams.clear();
  EXPECT_EQ(s.words(), L("다이어그램 {0}개: {1}", 0, QString()));
  // Equal wordings are named once but still counted: a and b share one wording and c adds another,
  // so the line says 3 and lists two.
  s.diagrams = {D{"a", true}, D{"b", true}, D{"c", true, true}};
  EXPECT_EQ(s.words(), L("다이어그램 {0}개: {1}", 3, view + " / " + view + dot + edit));
  // A diagram without rights adds an empty wording, which is why the line ends in a separator.
  s.diagrams = {D{"a", true}, D{"b"}};
  EXPECT_EQ(s.words(), L("다이어그램 {0}개: {1}", 2, view + " / "));
  // L() follows the current language, so the literal Korean text can be compared only when that
  // language is Korean.
  if (Words::lang() == QLatin1String("ko")) EXPECT_EQ(s.words(), "다이어그램 2개: 보기 / ");
}
