// The API document pane on the real core with the sample project, the petstore's resources drawn
// on its class diagram: the window model's reads, the caret opening its operation on the page,
// a block opened on the page selecting its lines, the page's way back to the diagram, an
// unreadable text under the red banner over the faded page, the layouts every pane follows, and
// the pane's rules.
#include "CommandTestSupport.h"
#include "ViewsTestSupport.h"

#include "ApiDoc/ApiDocLayoutSetting.h"
#include "ApiDoc/ApiDocPaneView.h"
#include "ApiDoc/YamlTokens.h"
#include "Views/CodeText.h"
#include "ApiDoc/AppModelApi.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBlock>

namespace {

bool until(const std::function<bool()>& done) {
  QDeadlineTimer limit(std::chrono::seconds(20));
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

QString fixture(const char* name) {
  QFile file(QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/../../tests/api/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

template <typename T = QWidget>
T* named(QWidget& root, const QString& name) {
  return root.findChild<T*>(name);
}

// The point of a line's start in the editor's viewport.
QPoint lineAt(CodeText& editor, qint64 line) {
  const QTextBlock block = editor.document()->findBlockByNumber(int(line));
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::EndOfLine);
  return editor.cursorRect(cursor).center() - QPoint(1, 0);
}

class ApiDocPane : public CommandTest::Window {
protected:
  void SetUp() override {
    Window::SetUp();
    if (HasFatalFailure()) return;
    diagram = showFirst("ClassDiagram");
    const auto read = WindowTest::run(m->readImport(QStringLiteral("api"), fixture("petstore-3.0.yaml"))).value_or(std::nullopt);
    ASSERT_TRUE(read && read->count(QStringLiteral("doc")));
    CoreEngine::EditArgs args{nlohmann::json(diagram.toStdString()), read->at(QStringLiteral("doc")).any()};
    const auto drawn = WindowTest::run(m->runForDialog(QStringLiteral("importOpenApi"), std::move(args)));
    ASSERT_TRUE(drawn && *drawn) << m->error().value_or(QString()).toStdString();
    ApiDocLayoutSetting::shared().set(ApiDocLayout::split);
  }

  // A pane over the class diagram, once its document is read into page, lines and colours.
  std::unique_ptr<ApiDocPaneView> openPane() {
    auto pane = std::make_unique<ApiDocPaneView>(*m);
    pane->resize(1200, 760);
    pane->show();
    EXPECT_TRUE(until([&] {
      return pane->page() && pane->page()->model() && !pane->lines().isEmpty() && !pane->editor()->tokens().isEmpty();
    }));
    return pane;
  }

  // The first operation of the line map, and its entry.
  static ApiDocLine firstOperation(const ApiDocPaneView& pane, int skip = 0) {
    for (const ApiDocLine& l : pane.lines())
      if (!l.key.startsWith(QLatin1Char('#')) && skip-- == 0) return l;
    ADD_FAILURE() << "no operation in the line map";
    return {};
  }

  static void shoot(QWidget& w, const QString& name) {
    QApplication::processEvents();
    w.grab().save(ViewsTest::shots() + QStringLiteral("/") + name + QStringLiteral(".png"));
  }

  QString diagram;
};

} // namespace

// The four reads on the real core: the diagram's YAML, its page model, its line map and its
// colours; an unreadable text gives the core's error; without a core every read is empty.
TEST_F(ApiDocPane, ReadsGoThroughTheCore) {
  const auto text = WindowTest::run(AppModelApi::apiDocText(*m)).value_or(std::nullopt);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->startsWith(QStringLiteral("openapi:"))) << text->left(80).toStdString();
  EXPECT_TRUE(text->contains(QStringLiteral("/pets"))) << text->toStdString();

  const auto read = WindowTest::run(AppModelApi::apiDocRead(*m, *text)).value_or(ApiDocRead{});
  ASSERT_TRUE(read.model) << read.error.value_or(QStringLiteral("neither")).toStdString();
  EXPECT_FALSE(read.error);
  EXPECT_GE(read.model->operationCount, 5);
  const auto lines = WindowTest::run(AppModelApi::apiDocLines(*m, *text)).value_or(QList<ApiDocLine>{});
  for (const auto& group : read.model->groups)
    for (const auto& op : group.operations)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const ApiDocLine& l) { return l.key == op.key; }))
          << op.key.toStdString();
  const auto tokens = WindowTest::run(AppModelApi::yamlTokens(*m, *text)).value_or(QList<qint32>{});
  EXPECT_FALSE(tokens.isEmpty());
  EXPECT_EQ(tokens.size() % 3, 0);

  const auto bad = WindowTest::run(AppModelApi::apiDocRead(*m, QStringLiteral("openapi: [\n"))).value_or(ApiDocRead{});
  EXPECT_FALSE(bad.model);
  EXPECT_TRUE(bad.error && !bad.error->isEmpty());

  auto bare = window();
  EXPECT_FALSE(WindowTest::run(AppModelApi::apiDocText(*bare)).value_or(QStringLiteral("x")));
  const auto none = WindowTest::run(AppModelApi::apiDocRead(*bare, *text)).value_or(ApiDocRead{std::nullopt, QStringLiteral("x")});
  EXPECT_FALSE(none.model || none.error);
  EXPECT_TRUE(WindowTest::run(AppModelApi::apiDocLines(*bare, *text)).value_or(QList<ApiDocLine>{{}}).isEmpty());
  EXPECT_TRUE(WindowTest::run(AppModelApi::yamlTokens(*bare, *text)).value_or(QList<qint32>{1}).isEmpty());
}

// The caret in an operation opens, outlines and scrolls to its block; the outline goes later.
TEST_F(ApiDocPane, TheCaretOpensItsOperationOnThePage) {
  auto pane = openPane();
  ApiDocPageView* page = pane->page();
  const ApiDocLine op = firstOperation(*pane, 3);
  CodeText* editor = pane->editor();
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, lineAt(*editor, std::min(op.from + 1, op.to)));
  ASSERT_TRUE(until([&] { return page->open().contains(op.key); }));
  EXPECT_EQ(page->flash(), op.key);
  QWidget* block = page->block(op.key);
  ASSERT_TRUE(block);
  // Scrolled to the top of the page, as far as the page goes.
  ASSERT_TRUE(until([&] {
    const int y = block->mapTo(page->viewport(), QPoint(0, 0)).y();
    return y == 0 || page->verticalScrollBar()->value() == page->verticalScrollBar()->maximum();
  }));
  shoot(*pane, QStringLiteral("apidoc-caret"));
  ASSERT_TRUE(until([&] { return !page->flash(); }));

  // Within the same block the page stays where it is.
  const int at = page->verticalScrollBar()->value();
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, lineAt(*editor, op.from + 2 <= op.to ? op.from + 2 : op.from));
  QApplication::processEvents();
  EXPECT_FALSE(page->flash());
  EXPECT_EQ(page->verticalScrollBar()->value(), at);
}

// Opening a block on the page selects its lines in the editor; the reveal button leaves the pane.
TEST_F(ApiDocPane, OpeningABlockSelectsItsLines) {
  auto pane = openPane();
  ApiDocPageView* page = pane->page();
  const ApiDocLine op = firstOperation(*pane, 1);
  auto* header = named<QAbstractButton>(*page, QStringLiteral("apidoc.op.") + op.key);
  ASSERT_TRUE(header);
  QTest::mouseClick(header, Qt::LeftButton);
  CodeText* editor = pane->editor();
  const QTextCursor selected = editor->textCursor();
  EXPECT_EQ(editor->document()->findBlock(selected.selectionStart()).blockNumber(), op.from);
  // Through the end of its last line.
  EXPECT_EQ(editor->document()->findBlock(selected.selectionEnd() - 1).blockNumber(), op.to);
  EXPECT_TRUE(page->open().contains(op.key));
  // A schema's block too, by its "#" key.
  const auto schema = std::find_if(pane->lines().begin(), pane->lines().end(),
                                   [](const ApiDocLine& l) { return l.key.startsWith(QLatin1Char('#')); });
  ASSERT_NE(schema, pane->lines().end());
  auto* schemaHeader = named<QAbstractButton>(*page, QStringLiteral("apidoc.schema.") + schema->key.mid(1));
  ASSERT_TRUE(schemaHeader);
  QTest::mouseClick(schemaHeader, Qt::LeftButton);
  EXPECT_TRUE(named(*page, QStringLiteral("apidoc.schema.open.") + schema->key.mid(1)));
  EXPECT_EQ(editor->document()->findBlock(editor->textCursor().selectionStart()).blockNumber(), schema->from);
  shoot(*pane, QStringLiteral("apidoc-split"));

  m->setApiDoc(true);
  auto* reveal = named<QPushButton>(*page, QStringLiteral("apidoc.reveal.") + op.key);
  ASSERT_TRUE(reveal);
  page->ensureWidgetVisible(reveal); // as the person scrolls to it
  QApplication::processEvents();
  QTest::mouseClick(reveal, Qt::LeftButton);
  EXPECT_TRUE(until([&] { return !m->apiDoc(); }));
}

// Text the core cannot read: the red banner over the last readable page, faded; Apply is off.
// Revert brings the diagram's document and clears both.
TEST_F(ApiDocPane, AnUnreadableTextFadesThePageUnderTheBanner) {
  auto pane = openPane();
  ApiDocPageView* page = pane->page();
  const QString title = page->model()->title;
  CodeText* editor = pane->editor();
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, lineAt(*editor, 0));
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, QStringLiteral(" [unclosed"));
  ASSERT_TRUE(until([&] { return pane->problem().has_value(); }));
  auto* error = named<QLabel>(*pane, QStringLiteral("apidoc.error"));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), *pane->problem());
  EXPECT_TRUE(page->stale());
  EXPECT_EQ(page->model()->title, title) << "the last readable page stays";
  EXPECT_EQ(named<QLabel>(*pane, QStringLiteral("apidoc.status"))->text(), QStringLiteral("YAML 을 읽지 못했습니다"));
  EXPECT_FALSE(named<QPushButton>(*pane, QStringLiteral("apidoc.apply"))->isEnabled());
  shoot(*pane, QStringLiteral("apidoc-error"));

  QTest::mouseClick(named<QPushButton>(*pane, QStringLiteral("apidoc.revert")), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return !pane->problem(); }));
  EXPECT_FALSE(error->isVisible());
  EXPECT_FALSE(page->stale());
  EXPECT_EQ(pane->text(), pane->base());
  EXPECT_EQ(named<QLabel>(*pane, QStringLiteral("apidoc.status"))->text(), QStringLiteral("다이어그램과 같음"));
}

// A redraw while the person has unapplied edits keeps their text and shows the moved banner;
// leaving edit mode drops the edits and makes the editor read-only.
TEST_F(ApiDocPane, EditsSurviveARedrawUntilEditModeEnds) {
  auto pane = openPane();
  CodeText* editor = pane->editor();
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, lineAt(*editor, 0));
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, QStringLiteral(" # mine"));
  ASSERT_TRUE(pane->typed());
  const QString mine = pane->text();
  EXPECT_EQ(named<QLabel>(*pane, QStringLiteral("apidoc.status"))->text(), QStringLiteral("고친 곳 있음 — 적용하면 다이어그램에 반영"));
  // Another resource on the diagram changes its document.
  const auto read = WindowTest::run(m->readImport(QStringLiteral("api"), fixture("warehouse-2.0.yaml"))).value_or(std::nullopt);
  ASSERT_TRUE(read);
  CoreEngine::EditArgs args{nlohmann::json(diagram.toStdString()), read->at(QStringLiteral("doc")).any()};
  ASSERT_TRUE(WindowTest::run(m->runForDialog(QStringLiteral("importOpenApi"), std::move(args))).value_or(std::nullopt));
  ASSERT_TRUE(until([&] { return pane->moved(); }));
  EXPECT_EQ(pane->text(), mine);
  EXPECT_TRUE(named(*pane, QStringLiteral("apidoc.moved"))->isVisible());
  EXPECT_TRUE(pane->base().contains(QStringLiteral("/items")));

  m->setEditing(false);
  EXPECT_FALSE(pane->typed());
  EXPECT_FALSE(pane->moved());
  EXPECT_EQ(pane->text(), pane->base());
  EXPECT_TRUE(pane->editor()->isReadOnly());
  EXPECT_FALSE(named(*pane, QStringLiteral("apidoc.apply"))->isVisible());
  EXPECT_EQ(named<QLabel>(*pane, QStringLiteral("apidoc.status"))->text(), QStringLiteral("보기 — 편집 모드에서 고칠 수 있습니다"));
}

// The picker's choice is kept for the application and every open pane follows it.
TEST_F(ApiDocPane, EveryPaneFollowsTheChosenLayout) {
  auto pane = openPane();
  auto other = std::make_unique<ApiDocPaneView>(*m);
  other->resize(600, 400);
  other->show();
  const struct {
    const char* button;
    const char* stored;
    bool editor, page;
  } cases[] = {
      {"apidoc.layout.editor", "editor", true, false},
      {"apidoc.layout.viewer", "viewer", false, true},
      {"apidoc.layout.split", "split", true, true},
  };
  for (const auto& c : cases) {
    QTest::mouseClick(named<QAbstractButton>(*pane, QString::fromLatin1(c.button)), Qt::LeftButton);
    EXPECT_EQ(QSettings().value(QLatin1String(ApiDocLayoutSetting::key)).toString(), QLatin1String(c.stored));
    for (ApiDocPaneView* p : {pane.get(), other.get()}) {
      EXPECT_EQ(p->editor()->isVisibleTo(p), c.editor) << c.stored;
      EXPECT_EQ(named(*p, QStringLiteral("apidoc.pageColumn"))->isVisibleTo(p), c.page) << c.stored;
    }
    shoot(*pane, QStringLiteral("apidoc-") + QLatin1String(c.stored));
  }
  ViewsTest::inBothThemes([&](bool, const QString& theme) { shoot(*pane, QStringLiteral("apidoc-split-") + theme); });
}

// Save writes the editor's text under the diagram's name; Copy puts it on the clipboard.
TEST_F(ApiDocPane, SaveAndCopyTakeTheEditorsText) {
  auto pane = openPane();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.yaml"));
  QString suggested;
  QStringList types;
  m->asks.savePanel = [&](const QString& name, const QStringList& extensions, const QString&) -> std::optional<QString> {
    suggested = name;
    types = extensions;
    return path;
  };
  QTest::mouseClick(named<QPushButton>(*pane, QStringLiteral("apidoc.save")), Qt::LeftButton);
  EXPECT_EQ(suggested, QStringLiteral("도메인 클래스.openapi.yaml"));
  EXPECT_EQ(types, QStringList{QStringLiteral("yaml")});
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(saved.readAll()), pane->text());

  auto* copy = named<QPushButton>(*pane, QStringLiteral("apidoc.copy"));
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), pane->text());
  EXPECT_EQ(copy->text(), QStringLiteral("복사됨"));
  EXPECT_FALSE(copy->icon().isNull());
}

// The pane's rules: stored layouts, the status line, the suggested file name; the colour runs'
// all-or-nothing decoding.
TEST(ApiDocPaneRules, LayoutsStatusNamesAndRuns) {
  const struct {
    const char* stored;
    ApiDocLayout layout;
  } layouts[] = {{"editor", ApiDocLayout::editor}, {"viewer", ApiDocLayout::viewer}, {"split", ApiDocLayout::split},
                 {"Split", ApiDocLayout::split}, {"", ApiDocLayout::split},           {"viewer ", ApiDocLayout::split}};
  for (const auto& c : layouts) EXPECT_EQ(ApiDocLayoutSetting::fromStored(QLatin1String(c.stored)), c.layout) << c.stored;

  EXPECT_EQ(ApiDocPaneView::statusText(true, true, true), QStringLiteral("YAML 을 읽지 못했습니다"));
  EXPECT_EQ(ApiDocPaneView::statusText(false, true, false), QStringLiteral("고친 곳 있음 — 적용하면 다이어그램에 반영"));
  EXPECT_EQ(ApiDocPaneView::statusText(false, false, true), QStringLiteral("다이어그램과 같음"));
  EXPECT_EQ(ApiDocPaneView::statusText(false, false, false), QStringLiteral("보기 — 편집 모드에서 고칠 수 있습니다"));

  OpenedProject opened;
  CoreEngine::DiagramInfo a, b;
  a.id = QStringLiteral("d1");
  a.name = QStringLiteral("Orders/Public");
  b.id = QStringLiteral("d2");
  b.name = QStringLiteral("a/b/c");
  opened.diagrams = {a, b};
  EXPECT_EQ(ApiDocPaneView::saveName(opened, QStringLiteral("d1")), QStringLiteral("Orders_Public.openapi.yaml"));
  EXPECT_EQ(ApiDocPaneView::saveName(opened, QStringLiteral("d2")), QStringLiteral("a_b_c.openapi.yaml"));
  EXPECT_EQ(ApiDocPaneView::saveName(opened, QStringLiteral("d9")), QStringLiteral("api.openapi.yaml"));
  EXPECT_EQ(ApiDocPaneView::saveName(opened, std::nullopt), QStringLiteral("api.openapi.yaml"));
  EXPECT_EQ(ApiDocPaneView::saveName(std::nullopt, QStringLiteral("d1")), QStringLiteral("api.openapi.yaml"));

  const struct {
    const char* answer;
    QList<qint32> runs;
  } runs[] = {
      {"[0, 4, 1, 5, 2, 3]", {0, 4, 1, 5, 2, 3}},
      {"[-1, 2, 3]", {-1, 2, 3}},
      {"[]", {}},
      {"[0, 4, 1.5]", {}},
      {"[0, \"4\", 1]", {}},
      {"[0, 4294967296, 1]", {}},
      {"[0, -2147483649, 1]", {}},
      {"{\"0\": 1}", {}},
      {"not json", {}},
  };
  for (const auto& c : runs) EXPECT_EQ(YamlTokens::decode(QByteArray(c.answer)), c.runs) << c.answer;
  EXPECT_TRUE(YamlTokens::decode(std::nullopt).isEmpty());
}
