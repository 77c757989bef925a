// The diagram gallery on the real core: which cards it shows, that only cards scrolled into view
// are made and only they ask for pictures, and that choosing a card or Escape closes it.
#include "WindowTestSupport.h"

#include "Docs/GallerySheet.h"
#include "SampleProject.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace WindowTest;

namespace {

// Key presses with their text, as an input method sends Hangul.
void typeInto(QWidget* w, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

CoreEngine::DiagramInfo diagram(const char* name, const char* type) {
  CoreEngine::DiagramInfo d;
  d.id = d.name = QString::fromUtf8(name);
  d.type = QString::fromUtf8(type);
  return d;
}

class Gallery : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    auto project = kestrova::sampleProject();
    // Enough empty diagrams that most cards start out of view.
    for (int i = 0; i < 60; ++i)
      project.diagrams.put({{"id", "empty-" + std::to_string(i)}, {"type", "ERDiagram"}, {"name", "빈 " + std::to_string(i)},
                            {"ord", 100 + i}});
    const QString path = files.filePath(QStringLiteral("gallery.vpp"));
    ASSERT_TRUE(writeBytes(path, RealCore::projectFile(project)));
    m = window();
    run(m->openLocal(path));
    ASSERT_TRUE(m->opened()) << m->error().value_or(QString()).toStdString();
    ASSERT_GT(m->opened()->diagrams.size(), 60);
    host.resize(1000, 700);
    host.show();
  }
  QList<QAbstractButton*> cards(QWidget& sheet) const {
    QList<QAbstractButton*> out;
    for (auto* b : sheet.findChildren<QAbstractButton*>())
      if (b->objectName().startsWith(QStringLiteral("gallery.")) && b->objectName() != QStringLiteral("gallery.close") &&
          b->isVisible())
        out << b;
    return out;
  }
  static void scrollThrough(QWidget& sheet) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* bar = sheet.findChild<QScrollArea*>(QStringLiteral("gallery.scroll"))->verticalScrollBar();
    while (bar->value() < bar->maximum()) QTest::keyClick(bar, Qt::Key_PageDown);
  }
  QWidget host;
  std::unique_ptr<AppModel> m;
};

} // namespace

TEST(GalleryCards, KeepNamesContainingTheFilterGroupedByKind) {
  const QList<CoreEngine::DiagramInfo> all = {diagram("Order", "ERDiagram"), diagram("USER", "ClassDiagram"),
                                              diagram("Table", "ERDiagram"), diagram("Zeta", "Mystery"),
                                              diagram("Ever", "ERDiagram")};
  const struct {
    const char* filter;
    QStringList groups; // type and count of kept cards, in order
  } cases[] = {
      {"", {"ERDiagram 3", "ClassDiagram 1", "Mystery 1"}},
      {"er", {"ERDiagram 2", "ClassDiagram 1"}}, // Order, Ever and USER; Table and Zeta go, and the Mystery group
      {"ER", {"ERDiagram 2", "ClassDiagram 1"}},
      {"zzz", {}},
      {" ", {}},
  };
  for (const auto& c : cases) {
    QStringList got;
    for (const auto& g : GallerySheet::cards(all, QString::fromUtf8(c.filter))) {
      EXPECT_EQ(g.label, DiagramKinds::typeName(g.key.mid(5)));
      got << g.key.mid(5) + QLatin1Char(' ') + QString::number(g.diagrams.size());
    }
    EXPECT_EQ(got, c.groups) << c.filter;
  }
}

TEST_F(Gallery, MakesOnlyTheCardsInViewAndAsksPicturesOnlyForThem) {
  GallerySheet sheet(*m, &host);
  sheet.resize(860, 600);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  const int total = int(m->opened()->diagrams.size());
  const int made = int(cards(sheet).size());
  EXPECT_GT(made, 0);
  EXPECT_LT(made, total) << "cards out of view are not made";

  // Pictures come for the cards with shapes; none of the empty ones asks.
  QTest::qWaitFor([&] { return !m->thumbs.isEmpty(); }, 20000);
  EXPECT_FALSE(m->thumbs.isEmpty());
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  qsizetype withShapes = 0;
  for (const auto& d : m->opened()->diagrams)
    if (d.shapes > 0) ++withShapes;
  EXPECT_LE(m->thumbs.size(), withShapes);

  // Scrolling down page by page makes the cards come into view, until all are made.
  scrollThrough(sheet);
  EXPECT_EQ(cards(sheet).size(), total);

  // The filter narrows the cards and the headings count the kept ones.
  auto* filter = sheet.findChild<QLineEdit*>(QStringLiteral("gallery.filter"));
  typeInto(filter, QStringLiteral("빈 5"));
  QCoreApplication::processEvents();
  scrollThrough(sheet);
  QStringList names;
  for (auto* card : cards(sheet)) names << card->toolTip();
  names.sort();
  QStringList want = {QStringLiteral("빈 5")};
  for (int i = 50; i < 60; ++i) want << QStringLiteral("빈 ") + QString::number(i);
  want.sort();
  EXPECT_EQ(names, want);
  bool headed = false;
  for (auto* label : sheet.findChildren<QLabel*>())
    headed |= label->isVisible() && label->text() == QStringLiteral("ERD (11)");
  EXPECT_TRUE(headed);
}

TEST_F(Gallery, AChosenCardIsShownAndEscapeLeavesTheDiagram) {
  const QString was = *m->diagramId();
  {
    GallerySheet sheet(*m, &host);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::keyClick(sheet.findChild<QLineEdit*>(QStringLiteral("gallery.filter")), Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m->diagramId(), was);
  }
  GallerySheet sheet(*m, &host);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  typeInto(sheet.findChild<QLineEdit*>(QStringLiteral("gallery.filter")), QStringLiteral("빈 7"));
  QCoreApplication::processEvents();
  auto* card = sheet.findChild<QAbstractButton*>(QStringLiteral("gallery.empty-7"));
  ASSERT_TRUE(card);
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 40));
  EXPECT_EQ(m->diagramId(), QStringLiteral("empty-7"));
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_FALSE(sheet.isVisible());
}
