// The format sheet over a window with the real core: the tab and the title follow the targets, and
// a value the person changed before the core's answers arrived is what OK sends.
#include "CommandTestSupport.h"

#include "Forms/FormatSheet.h"
#include "KestrovaRender/PreparedScene.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTest>

using namespace CommandTest;

namespace {
// Opens the sample's ER diagram and picks the ids the tests target: one connector and the customer
// and orders tables. They are looked up in the drawn scene, so the tests do not depend on fixed
// ids.
class FormatSheetOver : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    showFirst("ERDiagram");
    ASSERT_TRUE(m->scene());
    for (const auto& s : m->scene()->shapes) {
      if (s.isConnector && line.isEmpty()) line = s.id;
      if (s.label == u"customer") customer = s.id;
      if (s.label == u"orders") orders = s.id;
    }
    // An id left empty would make a row pass a target that does not exist, so setup stops here
    // instead.
    ASSERT_FALSE(line.isEmpty() || customer.isEmpty() || orders.isEmpty());
  }
  QString line, customer, orders;
};
} // namespace

TEST_F(FormatSheetOver, TheTabAndTitleFollowTheTargets) {
  struct Row {
    const char* what;
    QStringList ids;
    const char* tab;
    const char* title;
    bool fillTab;
  } rows[] = {
      {"lines only", {line}, "line", "선 1개", false},
      {"a line first, then tables", {line, customer, orders}, "fill", "도형 3개", true},
      {"tables only", {customer, orders}, "fill", "테이블 2개", true},
      {"nothing", {}, "line", "선 0개", false},
  };
  for (const Row& r : rows) {
    FormatSheet sheet(*m, r.ids);
    // Tab, title and buttons are read only once the core has answered; the row without targets has
    // to reach the loaded state as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.loaded(); }, 10000)) << r.what;
    EXPECT_EQ(sheet.state().tab, QString::fromLatin1(r.tab)) << r.what;
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("format.what"))->text(), QString::fromUtf8(r.title)) << r.what;
    // With lines alone the fill tab's button is not created at all, rather than being disabled.
    EXPECT_EQ(sheet.findChild<QAbstractButton*>(QStringLiteral("format.tab.fill")) != nullptr, r.fillTab) << r.what;
  }
}

TEST_F(FormatSheetOver, ATransparencyChangedBeforeTheLoadAnswersIsKeptAndSentAlone) {
  // Reads the stored fill first, to compare it later with the colour the sheet loads by itself.
  const auto loaded = WindowTest::run(m->fillOf(customer));
  ASSERT_TRUE(loaded);
  FormatSheet sheet(*m, {customer});
  sheet.show();
  // The core has not answered yet: its answers come back through the event loop.
  auto* slider = sheet.findChild<QSlider*>(QStringLiteral("format.see"));
  ASSERT_TRUE(slider);
  slider->setFocus();
  // The key event is delivered directly, without returning to the event loop, so the change lands
  // before any answer. The check on the next line confirms that order.
  QTest::keyClick(slider, Qt::Key_Right);
  ASSERT_FALSE(sheet.loaded());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.loaded(); }, 10000));
  // One step of the slider is 5; a loaded value written over the touched field would lose it.
  EXPECT_EQ(sheet.state().see, 5.0);
  EXPECT_EQ(sheet.state().rgb, loaded->rgb) << "an untouched field takes the loaded value";

  QTest::mouseClick(sheet.findChild<QAbstractButton*>(QStringLiteral("format.ok")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 10000));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("fill"));
  // The colour goes as null because only the transparency was touched. Comparing the dumped text
  // also requires a whole 5, since a double would be written as 5.0.
  EXPECT_EQ(ran[0].args.dump(), nlohmann::json({m->diagramId()->toStdString(), {customer.toStdString()}, nullptr, 5}).dump());
}
