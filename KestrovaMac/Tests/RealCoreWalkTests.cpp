// Every element and every placed shape of the sample project asked through the real core, as the
// navigator, the inspector, the column editor, the relationship sheet and the shape menu ask: each
// answer must fit its record, and the tree must reach every element of the model.
#include "RealCoreSupport.h"

#include <QSet>

#include <deque>

using namespace CoreTest;
using namespace RealCore;

namespace {

bool hasColumns(const QString& type) {
  return type == QLatin1String("DBTable") || type == QLatin1String("ProcedureResultSet");
}

} // namespace

TEST(RealCoreWalk, EveryElementAndShapeOfTheSampleFitsTheQueryRecords) {
  const auto engine = start();
  ASSERT_TRUE(engine);
  ASSERT_TRUE(need(wait(engine->open(sampleFile(), QStringLiteral("shop.vpp"))), "open"));
  LogCapture log;

  // The model tree, level by level from the top, as the navigator opens it.
  std::deque<std::optional<QString>> keys{std::nullopt};
  QSet<QString> loaded, elements;
  QList<CoreEngine::TreeRow> rows;
  while (!keys.empty()) {
    const auto key = keys.front();
    keys.pop_front();
    SCOPED_TRACE(key.value_or(QStringLiteral("(top)")).toStdString());
    const auto level = need(wait(engine->children(key)), "children");
    ASSERT_TRUE(level);
    loaded.insert(key.value_or(QString()));
    for (const auto& row : *level) {
      if (!row.isGroup()) {
        EXPECT_TRUE(row.type.has_value()) << row.key.toStdString();
        EXPECT_FALSE(elements.contains(row.key)) << "listed twice: " << row.key.toStdString();
        elements.insert(row.key);
        rows.push_back(row);
      }
      if (row.isGroup() || row.count > 0) keys.push_back(row.key);
    }
  }
  EXPECT_EQ(elements.size(), qsizetype(read(sampleFile()).elements.size())) << "the tree misses elements";

  // The expand command names only keys that the tree has.
  const auto expanded = need(wait(engine->expanded()), "expanded");
  ASSERT_TRUE(expanded && !expanded->isEmpty());
  for (const QString& key : *expanded) EXPECT_TRUE(loaded.contains(key)) << key.toStdString();

  int shapes = 0, relationships = 0, tables = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key.toStdString() + " " + row.type->toStdString());
    const auto inspected = need(wait(engine->inspect(row.key, std::nullopt, std::nullopt)), "inspect");
    ASSERT_TRUE(inspected && inspected->element);
    const auto& e = *inspected->element;
    EXPECT_EQ(e.id, row.key);
    EXPECT_EQ(e.type, *row.type);
    EXPECT_FALSE(inspected->shape.has_value());
    EXPECT_LE(e.children.size(), e.childCount);
    EXPECT_EQ(e.name.has_value(), e.renamable);

    const auto columns = need(wait(engine->columns(e.id)), "columns");
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->has_value(), hasColumns(e.type));
    if (*columns) {
      ++tables;
      EXPECT_FALSE((*columns)->types.isEmpty());
      EXPECT_EQ((*columns)->columns.size(), e.childCount);
    }
    const auto spec = need(wait(engine->fkSpec(std::nullopt, e.id)), "fkSpec");
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->has_value(), e.type == QLatin1String("DBForeignKey"));
    if (*spec) {
      ++relationships;
      EXPECT_EQ((*spec)->fkId, e.id);
      // What the sheet sends back reads as the fields it was opened with.
      EXPECT_EQ(CoreRecord::decodeAs<CoreEngine::FkSpec::Fields>((*spec)->fields.json()), (*spec)->fields);
    }

    // Each place where it is drawn, asked through the shape as the canvas asks.
    for (const auto& place : e.appearances) {
      ++shapes;
      const auto byShape = need(wait(engine->inspect(std::nullopt, place.diagramId, place.shapeId)), "inspect shape");
      ASSERT_TRUE(byShape && byShape->shape && byShape->element);
      EXPECT_EQ(byShape->shape->id, place.shapeId);
      EXPECT_EQ(byShape->element->id, e.id);
      if (*spec) {
        const auto byLine = need(wait(engine->fkSpec(place.diagramId, place.shapeId)), "fkSpec by line");
        ASSERT_TRUE(byLine && *byLine);
        EXPECT_EQ((*byLine)->fkId, e.id);
      }
      const auto menu = engine->formsNow(QStringLiteral("menu"), {place.diagramId, place.shapeId});
      EXPECT_TRUE(!menu || menu->object()) << "a shape menu that is no dictionary";
    }
  }
  EXPECT_GT(tables, 30);
  EXPECT_GT(relationships, 0);
  EXPECT_GT(shapes, tables);
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}
