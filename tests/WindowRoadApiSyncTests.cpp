// An edited API document applied to a class diagram with the real server, real cores and a
// second window on the same project: the edits are one undo entry that one undo takes back, a
// failing edit still leaves one entry and says no, a declined question changes nothing.
#include "EndToEnd.h"
#include "LiveMember.h"
#include "WindowSettings.h"

#include "Window/AppModel.h"
#include "ApiDoc/AppModelApi.h"

#include "KestrovaServer/Words.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QUndoStack>

#include <algorithm>

using kestrova::Json;

namespace {

// Three operations on two paths and two schemas, as the import sheet hands them to its edit.
const Json library = Json::parse(R"({
  "resources": [
    {"name": "listBooks", "method": "GET", "uri": "/books", "summary": "All books", "doc": "", "schema": "Book"},
    {"name": "addBook", "method": "POST", "uri": "/books", "summary": "Add a book", "doc": "", "schema": "Book"},
    {"name": "shelfBooks", "method": "GET", "uri": "/shelves/{shelf}/books", "summary": "Books on the shelf", "doc": ""}],
  "classes": [
    {"name": "Book", "doc": "", "attributes": [{"name": "title", "type": "String"}, {"name": "pages", "type": "int"}]},
    {"name": "Shelf", "doc": "", "attributes": [{"name": "label", "type": "String"}]}]})");

class WindowRoadApiSync : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    ASSERT_TRUE(settingsDir.isValid());
    useWindowSettings(settingsDir.path());
    admin = signUpAdmin();
    account = std::make_unique<WindowAccount>();
    account->setClient(admin);
    projectId = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), QStringLiteral("Shop"))).projectId;
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  // A window on the domain class diagram, live, in edit mode; questions answered with `answer`.
  std::unique_ptr<AppModel> window() {
    auto m = std::make_unique<AppModel>(*account);
    m->pendingDiagram = QString::fromStdString(classes);
    await(m->open(projectId, QStringLiteral("Shop")));
    EXPECT_TRUE(m->opened()) << m->error().value_or(QString()).toStdString();
    EXPECT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));
    await(m->show(*m->diagramId(), false));
    m->setEditing(true);
    m->commandHooks.confirm = [this](const QString& message, const QString&) {
      asked.append(message);
      return answer;
    };
    return m;
  }

  // The library document drawn on the diagram: the resources and classes the YAML speaks of.
  void drawLibrary(AppModel& m) {
    ASSERT_TRUE(await(m.run(QStringLiteral("importOpenApi"), {classes, library})));
  }

  QString yamlOf(AppModel& m) {
    const auto text = await(m.engine()->group(QStringLiteral("imports"), QStringLiteral("apiDocText"), {QString::fromStdString(classes)}));
    return text ? QString::fromUtf8(*text) : QString();
  }

  kestrova::Model serverModel() const { return modelOfBytes(await(admin->projectFile(projectId)).bytes()); }
  std::int64_t serverRevision() const { return await(admin->projectFile(projectId)).revision(); }
  static std::int64_t revisionOf(const AppModel& m) { return m.opened() ? m.opened()->revision.value_or(0) : 0; }
  static kestrova::Model windowModel(const AppModel& m) { return modelOfBytes(await(m.engine()->exportVpp())); }

  // The REST resource for a method and URI; null when there is none.
  static const Json* resource(const kestrova::Model& m, const char* method, const char* uri) {
    for (const auto& [id, e] : m.elements.rows())
      if (e.value("type", "") == "RestResource" && e.value("method", "") == method && e.value("uri", "") == uri) return &e;
    return nullptr;
  }

  QTemporaryDir settingsDir;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
  QStringList asked;
  bool answer = true;
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string classes = [this] {
    for (const auto& [id, d] : sample.diagrams.rows())
      if (d.value("name", "") == "도메인 클래스") return id;
    return std::string();
  }();
};

// A new path to add before the others.
QString withAuthors(QString yaml) {
  return yaml.replace(QStringLiteral("paths:\n"), QStringLiteral("paths:\n  /authors:\n    get:\n      summary: Authors\n"
                                                                 "      responses:\n        \"200\":\n          description: OK\n"));
}

} // namespace

TEST_F(WindowRoadApiSync, AnEditedSummaryIsOneUndoEntryThatTheOtherWindowSeesAndUndoTakesBack) {
  auto a = window();
  auto b = window();
  drawLibrary(*a);
  const int undoBefore = a->undoStack().count();
  const auto revision = serverRevision();
  QString yaml = withAuthors(yamlOf(*a));
  ASSERT_TRUE(yaml.contains(QStringLiteral("summary: All books")));
  yaml.replace(QStringLiteral("summary: All books"), QStringLiteral("summary: Every book"));

  EXPECT_TRUE(await(AppModelApi::applyApiDoc(*a, yaml))) << a->error().value_or(QString()).toStdString();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("GET /authors"))) << asked[0].toStdString();
  EXPECT_TRUE(asked[0].contains(QStringLiteral("GET /books"))) << asked[0].toStdString();
  EXPECT_EQ(serverRevision(), revision + 2);
  EXPECT_EQ(a->undoStack().count(), undoBefore + 1);
  EXPECT_TRUE(a->undoStack().undoText().startsWith(L(QStringLiteral("API 문서 적용: {0}"), QString()))) << a->undoStack().undoText().toStdString();
  EXPECT_TRUE(a->notice() && a->notice()->contains(L(QStringLiteral("적용했습니다 — {0}"), QString())));
  const auto server = serverModel();
  ASSERT_TRUE(resource(server, "GET", "/books") && resource(server, "GET", "/authors"));
  EXPECT_EQ(resource(server, "GET", "/books")->value("summary", ""), "Every book");
  // The other window follows live.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == revision + 2; }));
  EXPECT_TRUE(windowModel(*b) == server);
  // The same text again: nothing to change.
  EXPECT_TRUE(await(AppModelApi::applyApiDoc(*a, yaml)));
  EXPECT_EQ(serverRevision(), revision + 2);
  EXPECT_EQ(asked.size(), 1);

  a->undoAction();
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && revisionOf(*a) > revision + 2; })) << a->error().value_or(QString()).toStdString();
  EXPECT_EQ(serverRevision(), revision + 3) << "one undo, one revision";
  const auto undone = serverModel();
  EXPECT_EQ(resource(undone, "GET", "/books")->value("summary", ""), "All books");
  EXPECT_FALSE(resource(undone, "GET", "/authors"));
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == revision + 3; }));
  EXPECT_TRUE(windowModel(*b) == undone);
}

TEST_F(WindowRoadApiSync, AFailingEditLeavesOneEntryAndAnswersFalse) {
  auto a = window();
  drawLibrary(*a);
  const int undoBefore = a->undoStack().count();
  const auto revision = serverRevision();
  // A new path and a removed one apply; a summary longer than a line may be is refused.
  QString yaml = withAuthors(yamlOf(*a));
  yaml.replace(QStringLiteral("summary: All books"), QStringLiteral("summary: ") + QString(17000, u'x'));
  const qsizetype shelves = yaml.lastIndexOf(u'\n', yaml.indexOf(QStringLiteral("/shelves/"))) + 1;
  const qsizetype next = yaml.indexOf(QStringLiteral("\ncomponents:"));
  ASSERT_TRUE(shelves > 0 && next > shelves);
  yaml.remove(shelves, next + 1 - shelves);

  EXPECT_FALSE(await(AppModelApi::applyApiDoc(*a, yaml)));
  EXPECT_TRUE(a->error()) << "the refused edit is reported";
  EXPECT_EQ(serverRevision(), revision + 2);
  EXPECT_EQ(a->undoStack().count(), undoBefore + 1);
  EXPECT_FALSE(a->groupingUndo);
  a->undoAction();
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && revisionOf(*a) > revision + 2; }));
  const auto undone = serverModel();
  EXPECT_FALSE(resource(undone, "GET", "/authors"));
  EXPECT_TRUE(resource(undone, "GET", "/shelves/{shelf}/books"));
}

TEST_F(WindowRoadApiSync, ADeclinedQuestionChangesNothing) {
  auto a = window();
  drawLibrary(*a);
  const int undoBefore = a->undoStack().count();
  const auto revision = serverRevision();
  answer = false;
  EXPECT_FALSE(await(AppModelApi::applyApiDoc(*a, withAuthors(yamlOf(*a)))));
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(serverRevision(), revision);
  EXPECT_EQ(a->undoStack().count(), undoBefore);
  EXPECT_FALSE(resource(windowModel(*a), "GET", "/authors"));
}

// The same YAML read by the window's core for the pane: its line map and its colours.
TEST_F(WindowRoadApiSync, TheDiagramsYamlHasItsLinesAndColours) {
  auto a = window();
  drawLibrary(*a);
  const QString yaml = yamlOf(*a);
  const auto lines = await(a->engine()->group(QStringLiteral("imports"), QStringLiteral("apiDocLines"), {yaml}));
  ASSERT_TRUE(lines);
  const Json map = Json::parse(lines->toStdString());
  ASSERT_TRUE(map.is_array());
  const auto get = std::find_if(map.begin(), map.end(), [](const Json& e) { return e.value("key", "") == "GET /books"; });
  ASSERT_NE(get, map.end()) << map.dump();
  const QStringList rows = yaml.split(u'\n');
  EXPECT_EQ(rows.value(get->at("from").get<int>()).trimmed(), QStringLiteral("get:"));
  const auto tokens = await(a->engine()->group(QStringLiteral("imports"), QStringLiteral("codeTokens"), {yaml, QStringLiteral("yaml")}));
  ASSERT_TRUE(tokens);
  const Json triples = Json::parse(tokens->toStdString());
  ASSERT_TRUE(triples.is_array() && !triples.empty() && triples.size() % 3 == 0);
  // The first run is the key "openapi".
  EXPECT_EQ(yaml.mid(triples[0].get<int>(), triples[1].get<int>()), QStringLiteral("openapi"));
  EXPECT_EQ(triples[2], 1);
}
