// The main road of a server project with the real server and the real client: upload, open,
// edits through /ops, undo and redo through /changes, past revisions compared with the current
// one, named versions, history pages, lists, trash, signed files and working copies.
#include "EndToEnd.h"
#include "ProjectMember.h"

#include "KestrovaServer/Words.h"

#include "CoreApi.h"
#include "ModelBuilder.h"
#include "SampleProject.h"

namespace {

// Drives a server project through its life and compares the model a member holds locally with the
// file the server stores. Edits pass through ProjectMember, which sends a body, takes the answer
// into its session and moves `applied` on, while calls on the client cover lists, trash, settings
// and copies. Each test counts revisions from 1 at upload, so an extra edit shifts the numbers
// checked after it. The order of calls matters too: trash, restore and emptying act on what
// earlier steps left. itemOf returns a pointer into the vector it was given, or null when the id
// is absent.
const ProjectItem* itemOf(const std::vector<ProjectItem>& items, const QString& id) {
  for (const ProjectItem& item : items)
    if (item.projectId == id) return &item;
  return nullptr;
}

} // namespace

TEST_F(EndToEnd, ProjectRoadFromUploadToTrash) {
  const auto admin = signUpAdmin();
  const kestrova::Model sample = kestrova::sampleProject();
  // No name is passed, so the name comes from the project's own meta; the file name, with its
  // space and Korean letters, is kept apart as sourceFile.
  const UploadedProject up = await(admin->upload(sampleBytes(), QStringLiteral("쇼핑 몰.vpp"), std::nullopt));
  EXPECT_EQ(up.name, QString::fromStdString(kestrova::text(sample.meta, "name")));
  const QString id = up.projectId;
  EXPECT_EQ(up.revision, await(admin->projectFile(id)).revision());
  // Held in a variable because `listed` points into it and is read after this statement.
  const std::vector<ProjectItem> projects = await(admin->projects());
  const ProjectItem* listed = itemOf(projects, id);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->sourceFile, QStringLiteral("쇼핑 몰.vpp"));
  EXPECT_EQ(listed->revision, 1);

  // The constructor already downloads and opens the file, so `applied` starts at revision 1
  // without a further call.
  ProjectMember m(admin, id, "ma");
  EXPECT_EQ(m.applied, 1);
  EXPECT_TRUE(m.access.contains(QStringLiteral("owner")));
  EXPECT_TRUE(m.session.model() == sample);

  const std::string diagram = erDiagram(sample);
  // Ids are looked up in the local sample and used on the server's project, which works because
  // the uploaded model equals the sample, ids included. They also outlast a rename: orders becomes
  // purchase below under the same id.
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string orders = elementNamed(sample, "DBTable", "orders");
  const std::string product = elementNamed(sample, "DBTable", "product");
  // Three edits on three different tables, giving revisions 2, 3 and 4. The comparison further
  // down counts them as its three changed elements, so putting two of them on one table would
  // alter that total.
  m.edit("move", {diagram, {shapeOf(sample, customer)}, {40, 0}});
  m.edit("renameNode", {orders, "purchase"});
  m.edit("addColumn", {product, {{"name", "weight"}, {"type", 27}, {"nullable", true}, {"primaryKey", false}}});
  const kestrova::Json added = m.edit("addTable", {diagram, {900, 900}});
  // Upload is 1, then move 2, rename 3, column 4 and this table 5.
  EXPECT_EQ(added.at("revision"), 5);
  // The edit sent only a diagram and a position, so the name TABLE1 is a default and serves to
  // find the new table.
  EXPECT_FALSE(elementNamed(m.session.model(), "DBTable", "TABLE1").empty());

  // Undo and redo travel as steps of their own and become revisions too.
  ASSERT_TRUE(m.step(false));
  // Undo does not go back to revision 4: it takes the table away by adding revision 6, and redo
  // brings it back as 7.
  EXPECT_EQ(m.applied, 6);
  EXPECT_TRUE(elementNamed(m.session.model(), "DBTable", "TABLE1").empty());
  ASSERT_TRUE(m.step(true));
  EXPECT_EQ(m.applied, 7);
  EXPECT_FALSE(elementNamed(m.session.model(), "DBTable", "TABLE1").empty());
  // The left side is downloaded afresh, so this catches a session that drifted from what the
  // server stored.
  EXPECT_TRUE(m.serverModel() == m.session.model());

  // Revision 1 against the current one, through the core's comparison.
  const ProjectFile first = await(admin->revisionFile(id, 1));
  EXPECT_EQ(first.revision(), 1);
  EXPECT_TRUE(first.access().contains(QStringLiteral("owner")));
  EXPECT_TRUE(modelOfBytes(first.bytes()) == sample);
  const ProjectFile current = await(admin->projectFile(id));
  EXPECT_EQ(current.revision(), 7);
  kestrova::CoreApi core;
  kestrova::NativeSqlDb currentDb(std::vector<uint8_t>(current.bytes().begin(), current.bytes().end()));
  // The current file is opened and the past one handed to compare, so the new table counts as
  // added; the other way round it would count as removed.
  core.open(currentDb, "shop.vpp");
  kestrova::NativeSqlDb pastDb(std::vector<uint8_t>(first.bytes().begin(), first.bytes().end()));
  const kestrova::Json totals = kestrova::Json::parse(core.compare(&pastDb, "[]"));
  EXPECT_EQ(totals, kestrova::Json({{"added", 1}, {"changed", 3}, {"removed", 0}}));
  // Asking for this diagram alone gives the same totals, since the edits all concern tables shown
  // on it.
  EXPECT_EQ(kestrova::Json::parse(core.call("compareCounts", kestrova::Json::array({diagram}).dump())), totals);

  // A named version, then the history page by page.
  const auto versions = await(admin->addVersion(id, 4, QStringLiteral("열 추가"), QString()));
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].revision, 4);
  // The note was passed as a null string and reads back as no note at all.
  EXPECT_FALSE(versions[0].note);
  std::vector<qint64> revisions;
  std::optional<qint64> before;
  int pages = 0;
  do {
    // Seven revisions at three a page come as 7 6 5, then 4 3 2, then 1. `next` from one page is
    // the `before` of the following one, and an empty `next` ends the loop after three pages.
    const ProjectHistory page = await(admin->history(id, before, 3, std::nullopt));
    EXPECT_EQ(page.revision, 7);
    EXPECT_EQ(page.floor, 1);
    EXPECT_EQ(page.versions, versions);
    for (const HistoryItem& item : page.items) revisions.push_back(item.revision);
    before = page.next;
    ++pages;
  } while (before);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(revisions, (std::vector<qint64>{7, 6, 5, 4, 3, 2, 1}));
  // A limit of 100 puts the filtered history on one page; six of the seven revisions count as
  // touching the diagram.
  const ProjectHistory onDiagram = await(admin->history(id, std::nullopt, 100, QString::fromStdString(diagram)));
  EXPECT_EQ(onDiagram.items.size(), 6u);
  EXPECT_TRUE(await(admin->deleteVersion(id, versions[0].versionId)).empty());

  // Tags, recent list and settings.
  EXPECT_EQ(await(admin->setTags(id, {QStringLiteral(" 주문 "), QStringLiteral("주문"), QStringLiteral("")})),
            QStringList({QStringLiteral("주문")}));
  await(admin->openedProject(id));
  // An id that names no project is accepted without an error, yet must not enter the recent list,
  // which is checked to hold one entry.
  await(admin->openedProject(QStringLiteral("pGone")));
  await(admin->pinRecent(id, true));
  const auto recent = await(admin->recent());
  ASSERT_TRUE(recent && recent->size() == 1);
  EXPECT_TRUE(recent->front().pinned);
  EXPECT_FALSE(recent->front().shared());
  await(admin->forgetRecent(id));
  EXPECT_TRUE(await(admin->recent())->empty());
  await(admin->clearRecent());
  EXPECT_EQ(await(admin->settings()), (MemberSettings{30, true, std::nullopt}));
  // Only the middle value is given; an empty optional leaves its setting alone, so the 30 days
  // stay.
  EXPECT_EQ(await(admin->putSettings(std::nullopt, false, std::nullopt)), (MemberSettings{30, false, std::nullopt}));
  await(admin->syncLang());
  // A missing language is read as ko, so the check passes whether the server stores ko or leaves
  // it out.
  EXPECT_EQ(await(admin->settings()).lang.value_or(QStringLiteral("ko")), Words::spoken());

  // A signed copy opens as a project of the member's own.
  const QByteArray kest = await(admin->kest(id));
  const UploadedProject copy = await(admin->uploadKest(kest, QStringLiteral("shop.kest")));
  EXPECT_NE(copy.projectId, id);
  EXPECT_EQ(copy.name, up.name);
  // The copy carries the edited state, not the sample first uploaded.
  EXPECT_TRUE(modelOfBytes(await(admin->projectFile(copy.projectId)).bytes()) == m.session.model());
  QByteArray damaged = kest;
  // Flips a single bit in the middle, leaving the length as it was, so the refusal has to come
  // from the content.
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 1);
  EXPECT_EQ(codeOf([&] { await(admin->uploadKest(damaged, QStringLiteral("shop.kest"))); }), "KEST_INVALID");

  // Trash, restore, empty.
  EXPECT_EQ(await(admin->trashProject(id)), 30);
  EXPECT_FALSE(itemOf(await(admin->projects()), id));
  const auto trash = await(admin->trash());
  ASSERT_TRUE(trash);
  EXPECT_EQ(trash->days, 30);
  ASSERT_EQ(trash->items.size(), 1u);
  // Tags survive the trash. The three entries set earlier became one: blanks around a tag are
  // trimmed, the repeat is merged and the empty one dropped.
  EXPECT_EQ(trash->items[0].tags, QStringList({QStringLiteral("주문")}));
  EXPECT_EQ(codeOf([&] { await(admin->projectFile(id)); }), "NOT_FOUND");
  await(admin->restoreProject(id));
  EXPECT_TRUE(itemOf(await(admin->projects()), id));
  // Restoring brings the project back at revision 7 and adds no revision of its own.
  EXPECT_EQ(await(admin->projectFile(id)).revision(), 7);
  await(admin->trashProject(id));
  EXPECT_EQ(await(admin->emptyTrash()), 1);
  EXPECT_TRUE(await(admin->trash())->items.empty());
  // Once the trash is emptied, restore has nothing left to find.
  EXPECT_EQ(codeOf([&] { await(admin->restoreProject(id)); }), "NOT_FOUND");
  await(admin->deleteProject(copy.projectId));
  EXPECT_TRUE(await(admin->projects()).empty());
}

TEST_F(EndToEnd, WorkingCopiesNewProjectsAndEscaping) {
  const auto admin = signUpAdmin();
  // A scratch upload has an id but stays out of the project list until keep names it; keep returns
  // the same id.
  const QString scratch = await(admin->uploadScratch(sampleBytes(), QStringLiteral("a b.vpp")));
  EXPECT_TRUE(await(admin->projects()).empty());
  EXPECT_EQ(await(admin->keep(scratch, QStringLiteral("보관 본"))), scratch);
  const auto items = await(admin->projects());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, QStringLiteral("보관 본"));
  EXPECT_EQ(items[0].sourceFile, QStringLiteral("a b.vpp"));

  // What the new-project sheet sends, through the general call.
  const nlohmann::json made = await(admin->call(
      QStringLiteral("POST"), QStringLiteral("/projects/new"),
      nlohmann::json{{"name", "새 프로젝트"}, {"database", 256}, {"model", "Data Model"}, {"diagram", "새 프로젝트 ERD"}}));
  const QString madeId = QString::fromStdString(made.at("projectId").get<std::string>());
  EXPECT_EQ(made.at("name"), "새 프로젝트");
  const ProjectFile file = await(admin->projectFile(madeId));
  EXPECT_EQ(file.revision(), 1);
  const kestrova::Model model = modelOfBytes(file.bytes());
  EXPECT_EQ(model.meta.at("database"), "PostgreSQL");
  // Must stop the test on failure, because the next line dereferences the first row.
  ASSERT_EQ(model.diagrams.size(), 1u);
  EXPECT_EQ(kestrova::text(model.diagrams.rows().begin()->second, "name"), "새 프로젝트 ERD");
  // Its edits go to it like any project's.
  ProjectMember m(admin, madeId, "mn");
  m.edit("addTable", {erDiagram(model), {10, 10}});
  EXPECT_TRUE(m.serverModel() == m.session.model());

  // A slash stays a path separator under the path rule and is escaped under the segment rule;
  // neither reaches a project.
  EXPECT_EQ(codeOf([&] { await(admin->projectFile(scratch + QStringLiteral("/x"))); }), "NOT_FOUND");
  EXPECT_EQ(codeOf([&] { await(admin->op(scratch + QStringLiteral("/x"), "{}")); }), "NOT_FOUND");
  EXPECT_EQ(codeOf([&] { await(admin->history(QStringLiteral("../") + scratch, std::nullopt, 100, std::nullopt)); }),
            "NOT_FOUND");
  // Compares the raw reply text, so a further key or another key order fails here. No language has
  // been set, and none appears.
  EXPECT_EQ(QString::fromUtf8(await(admin->send(QStringLiteral("GET"), QStringLiteral("/settings"), std::nullopt))),
            QStringLiteral(R"({"notifyMail":true,"trashDays":30})"));
}

TEST_F(EndToEnd, TwoClientsInterleaveAndCatchUpToTheServersFile) {
  const auto first = signUpAdmin();
  // A second sign-in to the same account, so the two members differ by session and client id, not
  // by person.
  const auto second = await(KestrovaClient::signIn(server->base(), QString::fromLatin1(adminEmail),
                                                   QString::fromLatin1(adminPassword), &network));
  const kestrova::Model sample = kestrova::sampleProject();
  const QString id = await(first->upload(sampleBytes(), QStringLiteral("shop.vpp"), QStringLiteral("shop"))).projectId;
  ProjectMember a(first, id, "ca");
  ProjectMember b(second, id, "cb");
  const std::string diagram = erDiagram(sample);
  const std::string customer = elementNamed(sample, "DBTable", "customer");
  const std::string product = elementNamed(sample, "DBTable", "product");
  const std::string orders = elementNamed(sample, "DBTable", "orders");

  // Turns about, on separate tables and on the same one.
  a.edit("move", {diagram, {shapeOf(sample, customer)}, {10, 0}});
  // b still stands at 1 when its answer says 3, so take first fetches revision 2 and then applies
  // its own.
  b.edit("renameNode", {product, "item"});
  a.edit("addColumn", {orders, {{"name", "note"}, {"type", 27}, {"nullable", true}, {"primaryKey", false}}});
  b.edit("move", {diagram, {shapeOf(sample, customer)}, {0, 25}});
  a.edit("renameNode", {customer, "client"});
  b.edit("addTable", {diagram, {1200, 40}});
  // Both at once: the server puts them in some order; each side catches up around its answer.
  for (int round = 0; round < 3; ++round) {
    // Both requests are started before either is awaited; awaiting the first here would fix the
    // order and leave nothing to interleave.
    auto sentA = a.send(a.body("move", {diagram, {shapeOf(sample, product)}, {3, 0}}));
    auto sentB = b.send(b.body("renameNode", {orders, "orders_" + std::to_string(round)}));
    const kestrova::Json answerA = parsed(await(std::move(sentA)));
    const kestrova::Json answerB = parsed(await(std::move(sentB)));
    // In round 0 a stands at 6 and b at 7. If b's rename became 8 and a's move 9, a catches up 7
    // and 8 before its own answer, while b takes 8 directly.
    a.take(answerA, false);
    b.take(answerB, false);
  }
  // Undo of an edit that others have built on.
  ASSERT_TRUE(a.step(false));
  a.catchUp();
  b.catchUp();
  // Upload 1, six edits up to 7, three rounds of two up to 13, and the undo makes 14.
  EXPECT_EQ(a.applied, 14);
  EXPECT_EQ(b.applied, 14);
  const kestrova::Model onServer = a.serverModel();
  EXPECT_TRUE(a.session.model() == onServer);
  EXPECT_TRUE(b.session.model() == onServer);
  // The undo took back a's last product move only, so the final rename by b and a's earlier one
  // both stand.
  EXPECT_EQ(kestrova::text(*onServer.elements.find(orders), "name"), "orders_2");
  EXPECT_EQ(kestrova::text(*onServer.elements.find(customer), "name"), "client");
}
