// The navigator's tabs and the inspector on a table, a class and a lifeline, in light and dark,
// drawn on the real core to build/shots/ for looking at.
#include "CommandTestSupport.h"
#include "ViewsTestSupport.h"

#include "Navigator/InspectorPanel.h"
#include "Navigator/NavigatorColumn.h"

#include <QLineEdit>
#include <QTest>

using namespace CommandTest;

namespace {

class Shots : public Window {
protected:
  void shoot(QWidget& view, const QString& file) {
    view.resize(300, 640);
    view.setAutoFillBackground(true);
    view.show();
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.grab().save(ViewsTest::shots() + QLatin1Char('/') + file + QStringLiteral(".png")));
  }
};

} // namespace

TEST_F(Shots, NavigatorTabs) {
  account->setRecent({});
  m->remember(m->opened()->id, QStringLiteral("shop"), std::nullopt);
  m->togglePin(m->opened()->id);
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    NavigatorColumn column(*m, {});
    m->setNavigator(AppModel::NavigatorTab::projects);
    shoot(column, QStringLiteral("navigator-projects-") + theme);
    m->setNavigator(AppModel::NavigatorTab::model);
    WindowTest::run(m->expandTree());
    shoot(column, QStringLiteral("navigator-model-") + theme);
    m->setNavigator(AppModel::NavigatorTab::find);
    m->setFindQuery(QStringLiteral("in"));
    QTRY_VERIFY(m->found().has_value());
    shoot(column, QStringLiteral("navigator-find-") + theme);
  });
}

TEST_F(Shots, InspectorOnATableAClassAndALifeline) {
  showFirst("ERDiagram");
  const struct {
    const char* name;
    const char* type;
    const char* file;
  } cases[] = {{"customer", "DBTable", "table"}, {"Invoice", "Class", "class"}, {"WebShop", "InteractionLifeLine", "lifeline"}};
  for (const auto& c : cases) {
    const auto found = element(c.name, c.type);
    ASSERT_TRUE(found) << c.name;
    m->setInspectedNode(found->id);
    WindowTest::run(m->inspect());
    ViewsTest::inBothThemes([&](bool, const QString& theme) {
      InspectorPanel panel(*m);
      shoot(panel, QStringLiteral("inspector-%1-%2").arg(QLatin1String(c.file), theme));
    });
  }
  m->setInspected(std::nullopt);
  ViewsTest::inBothThemes([&](bool, const QString& theme) {
    InspectorPanel panel(*m);
    shoot(panel, QStringLiteral("inspector-empty-") + theme);
  });
}
