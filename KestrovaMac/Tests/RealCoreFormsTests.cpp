// The forms group through the real core in JavaScriptCore: the dictionaries the window's forms are
// drawn from decode as objects with the keys the forms read, and a parameter text that does not
// read comes back as the core's message.
#include "RealCoreSupport.h"

using namespace CoreTest;
using namespace RealCore;

namespace {

class RealCoreForms : public SampleOpen {};

const JSONValue* member(const CoreEngine::Form& form, const char* key) {
  const auto it = form.find(QString::fromLatin1(key));
  return it == form.end() ? nullptr : &it->second;
}

QString text(const CoreEngine::Form& form, const char* key) {
  const JSONValue* v = member(form, key);
  return v && v->string() ? *v->string() : QString();
}

} // namespace

TEST_F(RealCoreForms, ATableAndAClassDecodeWithTheirForms) {
  const auto orders = element(engine(), QStringLiteral("orders"), QStringLiteral("DBTable"));
  ASSERT_TRUE(orders && orders->first);
  const auto table = need(wait(engine().formOf(orders->id)), "forms.of table");
  ASSERT_TRUE(table && *table);
  EXPECT_EQ(text(**table, "spec"), QStringLiteral("table"));
  EXPECT_EQ(text(**table, "name"), QStringLiteral("orders"));
  EXPECT_FALSE(member(**table, "kind"));

  // The table sheet by the table's shape on its diagram.
  const auto spec = need(wait(engine().tableSpec(orders->first->diagramId, orders->first->shapeId)), "tableSpec");
  ASSERT_TRUE(spec && *spec);
  EXPECT_EQ(text(**spec, "id"), orders->id);
  const JSONValue* columns = member(**spec, "columns");
  ASSERT_TRUE(columns && columns->array());
  EXPECT_EQ(columns->array()->size(), 5u);

  const auto invoice = element(engine(), QStringLiteral("Invoice"), QStringLiteral("Class"));
  ASSERT_TRUE(invoice);
  const auto cls = need(wait(engine().formOf(invoice->id)), "forms.of class");
  ASSERT_TRUE(cls && *cls);
  EXPECT_EQ(text(**cls, "kind"), QStringLiteral("class"));
  const JSONValue* operations = member(**cls, "operations");
  ASSERT_TRUE(operations && operations->array() && operations->array()->size() == 1);
  const auto* total = operations->array()->front().object();
  ASSERT_TRUE(total);
  EXPECT_EQ(text(*total, "parameters"), QStringLiteral("currency : String"));
  const JSONValue* visibility = member(*total, "visibility");
  ASSERT_TRUE(visibility && visibility->number());
  EXPECT_EQ(*visibility->number(), 0);

  // A quick editor at the class's title, and nothing for an id that names no element.
  ASSERT_TRUE(invoice->first);
  const auto title = need(wait(engine().inlineForm(invoice->first->diagramId, invoice->first->shapeId, 0, 0, {})), "inline");
  EXPECT_TRUE(title.has_value());
  const auto none = need(wait(engine().formOf(QStringLiteral("nothing"))), "forms.of nothing");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST_F(RealCoreForms, ListsAndParameterTexts) {
  const auto lists = need(wait(engine().formLists()), "lists");
  ASSERT_TRUE(lists);
  for (const char* key : {"visibilities", "directions", "types", "sqlTypes", "procedureTypes", "parameterKinds", "operators", "methods"}) {
    const JSONValue* v = member(*lists, key);
    EXPECT_TRUE(v && v->array() && !v->array()->empty()) << key;
  }

  // The operation Invoice.total, from its class's form.
  const auto invoice = element(engine(), QStringLiteral("Invoice"), QStringLiteral("Class"));
  ASSERT_TRUE(invoice);
  const auto cls = need(wait(engine().formOf(invoice->id)), "forms.of class");
  ASSERT_TRUE(cls && *cls && member(**cls, "operations") && member(**cls, "operations")->array());
  const QString total = text(*member(**cls, "operations")->array()->front().object(), "id");
  const auto rows = need(wait(engine().parameterRows(QStringLiteral("operationParameters"), total,
                                                     QStringLiteral("currency : String, out rate : double"))),
                         "operationParameters");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(text(*rows->at(0).object(), "id"), QStringLiteral("p1")); // kept by name
  EXPECT_EQ(*rows->at(1).object()->at(QStringLiteral("direction")).number(), 1);

  const auto bad = wait(engine().parameterRows(QStringLiteral("operationParameters"), total, QStringLiteral("a : int,")));
  ASSERT_TRUE(bad.failure().has_value());
  EXPECT_TRUE(bad.failure()->text().contains(QStringLiteral("2번째 파라미터가 비어 있습니다"))) << bad.failure()->text().toStdString();
}
