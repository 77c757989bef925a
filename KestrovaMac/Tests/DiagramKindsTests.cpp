// The sixteen diagram kinds: each one's label and icon, the icon drawn from a bundled file, and
// kinds with icons of their own drawn apart from each other.
#include "ViewsTestSupport.h"

#include "Views/AppIcons.h"
#include "Window/DiagramKinds.h"

#include <QGridLayout>
#include <QLabel>

#include <QFile>
#include <QImage>
#include <QMap>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// What an icon draws at the size the lists use, as plain pixels.
QImage drawn(const QString& symbol) {
  return AppIcons::icon(symbol, Qt::black).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

} // namespace

TEST(DiagramKinds, EveryKindHasItsLabelAndAnIconOfItsOwnOrTheSharedOne) {
  const struct {
    const char* type;
    const char* name;
    const char* symbol;
  } kinds[] = {
      {"ERDiagram", "ERD", "tablecells"},
      {"ClassDiagram", "클래스", "rectangle.3.group"},
      {"InteractionDiagram", "시퀀스", "arrow.left.arrow.right"},
      {"C4modelSystemLandscapeDiagram", "C4 시스템 전체", "square.grid.2x2"},
      {"C4modelSystemContextDiagram", "C4 시스템 컨텍스트", "person.crop.square"},
      {"C4modelContainerDiagram", "C4 컨테이너", "square.on.square.dashed"},
      {"C4modelComponentDiagram", "C4 컴포넌트", "square.stack.3d.up"},
      {"C4modelDynamicDiagram", "C4 다이나믹", "point.3.connected.trianglepath.dotted"},
      {"C4modelDeploymentDiagram", "C4 배치", "server.rack"},
      {"StateDiagram", "상태 머신", "circle.circle"},
      {"BusinessProcessDiagram", "BPMN 업무 흐름", "flowchart"},
      {"UseCaseDiagram", "유스케이스", "person.2"},
      {"ActivityDiagram", "활동", "flowchart"},
      {"EAProcessStepDiagram", "프로세스 단계", "doc.richtext"},
      {"EAFormDiagram", "양식", "doc.richtext"},
      {"DocumentationCabinet", "문서함", "doc.richtext"},
  };
  ASSERT_EQ(DiagramKinds::types().size(), std::size(kinds));
  // Symbol → the first kind that drew it: two kinds draw the same picture only when they share the symbol.
  QMap<QString, QString> symbolOf;
  QList<std::pair<QString, QImage>> pictures;
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const auto& k = kinds[i];
    const QString type = QString::fromLatin1(k.type);
    SCOPED_TRACE(k.type);
    EXPECT_EQ(DiagramKinds::types()[qsizetype(i)].type, type) << "the table's order";
    EXPECT_EQ(DiagramKinds::typeName(type), QString::fromUtf8(k.name));
    const QString symbol = DiagramKinds::icon(type);
    EXPECT_EQ(symbol, QString::fromLatin1(k.symbol));
    EXPECT_FALSE(AppIcons::map().value(symbol).isEmpty()) << "a bundled file for " << k.symbol;
    EXPECT_FALSE(AppIcons::icon(symbol).isNull());
    const QImage picture = drawn(symbol);
    EXPECT_FALSE(blank(picture)) << k.symbol << " draws nothing";
    for (const auto& [other, seen] : pictures)
      if (other != symbol) EXPECT_NE(picture, seen) << k.symbol << " draws as " << other.toStdString();
    if (!symbolOf.contains(symbol)) pictures.append({symbol, picture});
    symbolOf.insert(symbol, type);
  }
  EXPECT_EQ(symbolOf.size(), 13) << "three kinds share the document icon and two the flow chart";

  // A type outside the table (the empty one too) is its own label and gets the document icon;
  // matching is exact.
  for (const char* unknown : {"", "erdiagram", "C4model", "NewKind"}) {
    EXPECT_EQ(DiagramKinds::typeName(QString::fromLatin1(unknown)), QString::fromLatin1(unknown));
    EXPECT_EQ(DiagramKinds::icon(QString::fromLatin1(unknown)), QStringLiteral("doc.richtext")) << unknown;
  }
}

TEST(AppIcons, EverySymbolDrawsFromABundledFile) {
  // A file left out of the resources would draw an empty page instead.
  for (const QString& symbol : AppIcons::map().keys()) {
    SCOPED_TRACE(symbol.toStdString());
    EXPECT_FALSE(blank(drawn(symbol)));
    EXPECT_TRUE(QFile::exists(AppIcons::map().value(symbol)));
  }
  EXPECT_TRUE(AppIcons::icon(QStringLiteral("no.such.symbol")).isNull()) << "an unknown symbol has no icon";
}

TEST(DiagramKinds, TheIconsSideBySideInBothThemes) {
  // build/shots/diagram-kinds-<theme>.png, to be looked at: every kind's icon in the text colour
  // and in the accent colour the diagram list uses, with its label.
  ViewsTest::inBothThemes([](bool, const QString& theme) {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&sheet);
    int row = 0;
    for (const auto& kind : DiagramKinds::types()) {
      const QString symbol = DiagramKinds::icon(kind.type);
      auto* plain = new QLabel(&sheet);
      plain->setPixmap(AppIcons::icon(symbol).pixmap(16, 16));
      auto* accent = new QLabel(&sheet);
      accent->setPixmap(AppIcons::icon(symbol, sheet.palette().color(QPalette::Highlight)).pixmap(16, 16));
      grid->addWidget(plain, row, 0);
      grid->addWidget(accent, row, 1);
      grid->addWidget(new QLabel(kind.name + QStringLiteral("  ·  ") + symbol, &sheet), row, 2);
      ++row;
    }
    sheet.resize(360, sheet.sizeHint().height());
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(ViewsTest::shots() + QStringLiteral("/diagram-kinds-") + theme + QStringLiteral(".png")));
  });
}
