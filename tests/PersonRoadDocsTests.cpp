// A person's road through a diagram's description: the Diagram menu shows the pane, Write puts the
// template in the editor, typed markdown is saved with Ctrl+S as one stored change, the pane draws
// it (markup typed as text stays text), a diagram link opens that diagram, and the pop-out button
// moves the description into a window of its own beside the project window. Another member's
// description shows live in the open pane; undo removes a saved one, and so does a blank save. The
// diagram list and the gallery choose the diagram shown. Pictures read as their names, code in
// lists and quotes gets its copy button and mermaid picture, and wide code opens at its start.
#include "DescriptionRoad.h"
#include "ProjectMember.h"

#include "Docs/DocPane.h"
#include "Views/MarkdownView.h"

#include "Bridge/Gzip.h"
#include "History/HistorySheet.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

class PersonRoadDocs : public DescriptionRoad {
protected:
  QString projectOnServer() const { return model().scratch ? model().scratch->id : model().opened()->id; }
  // The stored description of a diagram on the server, unpacked.
  std::optional<QString> stored(const QString& diagram) {
    const auto m = serverModel(projectOnServer());
    const auto* row = m.documents.find(diagram.toStdString());
    if (!row || !row->contains("gz")) return std::nullopt;
    return AppModel::unpack(QByteArray::fromStdString((*row)["gz"].get<std::string>()));
  }
  // Whether the pane's reading view shows that text now.
  bool reads(const QString& text) const {
    QWidget* body = shown("doc.body");
    if (!body) return false;
    for (auto* f : body->findChildren<QTextBrowser*>(QStringLiteral("doc.flow")))
      if (f->isVisible() && f->toPlainText().contains(text)) return true;
    return false;
  }
  // The point of the first link to that href in a text flow, in the flow's viewport.
  static std::optional<QPoint> linkPoint(QTextBrowser& flow, const QString& href) {
    for (QTextBlock b = flow.document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().anchorHref() != href) continue;
        QTextCursor c(flow.document());
        c.setPosition(f.position() + 1);
        return flow.cursorRect(c).center();
      }
    return std::nullopt;
  }
};

} // namespace

TEST_F(PersonRoadDocs, ADescriptionIsWrittenSavedDrawnFollowedAndPoppedOut) {
  launch();
  signUp();
  openSampleForEditing();
  const QString diagram = *model().diagramId();
  QString other;
  for (const auto& d : model().opened()->diagrams)
    if (d.id != diagram) other = d.name;
  ASSERT_FALSE(other.isEmpty());

  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); })) << "the pane shows its empty message";
  // The narrower diagram bar gives up controls whole rather than squeezing their texts.
  auto* bar = window().findChild<QWidget*>(QStringLiteral("diagram.bar"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(until([&] {
    for (auto* b : bar->findChildren<QToolButton*>())
      if (b->isVisible() && b->width() < b->sizeHint().width()) return false;
    return true;
  })) << "a control of the diagram bar is squeezed";
  click("doc.edit");
  auto* text = qobject_cast<QPlainTextEdit*>(shown("doc.text"));
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("# ") + model().opened()->diagrams[0].name) ||
              text->toPlainText().startsWith(QStringLiteral("# ")));
  const QString typed = QStringLiteral("# 주문 흐름\n\n<b>x</b> 는 글자 그대로, 링크: [[%1]]\n\n- 하나\n- 둘\n  1. 셋\n\n"
                                       "> 인용\n\n| 열 | 값 |\n|---|--:|\n| a | 1 |\n\n```sql\nselect id from orders;\n```\n")
                            .arg(other);
  // The template goes, the typed text takes its place.
  text->setFocus();
  QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(text, Qt::Key_Backspace);
  typeInto(text, typed);
  ASSERT_EQ(text->toPlainText(), typed);
  shot(QStringLiteral("doc-editor"));
  chord(QKeySequence(QStringLiteral("Ctrl+S")));
  ASSERT_TRUE(until([&] { return !shown("doc.editor") && shown("doc.body"); })) << why();
  ASSERT_TRUE(settled());
  EXPECT_EQ(stored(diagram), typed) << "one stored change holds the text as typed";

  // The reading view: markup typed as text stays text; a diagram link opens that diagram.
  QTextBrowser* flow = nullptr;
  ASSERT_TRUE(until([&] {
    for (auto* f : shown("doc.body")->findChildren<QTextBrowser*>(QStringLiteral("doc.flow")))
      if (f->isVisible() && f->toPlainText().contains(QStringLiteral("<b>x</b>"))) flow = f;
    return flow != nullptr;
  }));
  shot(QStringLiteral("doc-pane"));
  const auto at = linkPoint(*flow, MdRun::diagramLink(other).toString(QUrl::FullyEncoded));
  ASSERT_TRUE(at);
  QTest::mouseClick(flow->viewport(), Qt::LeftButton, {}, *at);
  ASSERT_TRUE(until([&] {
    for (const auto& d : model().opened()->diagrams)
      if (d.id == model().diagramId() && d.name == other) return true;
    return false;
  })) << "the link opened " << other.toStdString();

  // The pop-out button: the description in a window of its own, the pane beside the diagram gone.
  click("doc.popout");
  ASSERT_TRUE(until([&] { return model().docWindow() && model().docWindow()->isVisible(); }));
  EXPECT_FALSE(shown("doc.pane"));
  QWidget* docWindow = model().docWindow();
  ASSERT_TRUE(until([&] { return shown("doc.window", docWindow); }));
  shot(QStringLiteral("doc-window"), docWindow);
  click("doc.pin", docWindow);
  EXPECT_EQ(model().docWindowPin(), model().diagramId());
  click("doc.window.close", docWindow);
  EXPECT_TRUE(until([&] { return !model().docWindowShown() && !model().docWindowPin(); }));
}

TEST_F(PersonRoadDocs, UndoRemovesASavedDescriptionAndABlankSaveRemovesIt) {
  launch();
  signUp();
  openSampleForEditing();
  const QString diagram = *model().diagramId();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); }));

  // The person's text, saved, then undone: none is stored and the pane says so.
  const QString mine = QStringLiteral("# 내 글\n\n고쳐 씀\n");
  writeDescription(mine);
  EXPECT_EQ(stored(diagram), mine);
  ASSERT_TRUE(until([&] { return reads(QStringLiteral("고쳐 씀")); }));
  menu("edit.undo");
  ASSERT_TRUE(until([&] { return !stored(diagram); })) << "one undo removes the saved description";
  EXPECT_TRUE(until([&] { return shown("doc.none"); }));

  // Written again, then saved blank: none stored, the row gone, the pane says there is none.
  writeDescription(mine);
  ASSERT_EQ(stored(diagram), mine);
  writeDescription(QStringLiteral("  \n"));
  EXPECT_EQ(stored(diagram), std::nullopt);
  EXPECT_FALSE(serverModel(projectOnServer()).documents.find(diagram.toStdString())) << "the row goes with it";
  EXPECT_TRUE(until([&] { return shown("doc.none"); }));
}

TEST_F(PersonRoadDocs, AnotherMembersDescriptionShowsLiveInTheOpenPane) {
  // The member's server project, opened last time on another computer, opened from the start page.
  launch();
  signUp();
  QFile file(sample);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const UploadedProject made = await(serverClient()->upload(file.readAll(), QStringLiteral("shared.vpp"), QStringLiteral("Shared")));
  await(serverClient()->openedProject(made.projectId));
  reopenFromStart(made.projectId);
  if (HasFatalFailure()) return;
  const QString diagram = *model().diagramId();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); }));

  // The same member on another computer writes this diagram's description.
  ProjectMember other(serverClient(), made.projectId, "other-computer");
  const QString theirs = QStringLiteral("# 다른 사람의 글\n\n라이브로 옵니다\n");
  const auto packed = AppModel::packDoc(theirs);
  ASSERT_TRUE(packed);
  other.edit("setDiagramDoc", kestrova::Json::array({diagram.toStdString(), *packed}));
  ASSERT_TRUE(until([&] { return reads(QStringLiteral("라이브로 옵니다")); })) << "the open pane shows it live";
  shot(QStringLiteral("doc-live"));
}

TEST_F(PersonRoadDocs, TheCompareBarCountsTheChangedLinesAndFlipsToThem) {
  launch();
  signUp();
  openFile(sample);
  ASSERT_TRUE(until([&] { return model().opened() && canvas(); })) << why();
  menu("file.upload");
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision == 1 && canvas(); })) << why();
  click("toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << why();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); }));

  // r2 holds the first text, r3 the second: one line changed, one added.
  const QString first = QStringLiteral("# 주문\n\n하나\n둘\n");
  const QString second = QStringLiteral("# 주문\n\n하나\n셋\n넷\n");
  writeDescription(first);
  writeDescription(second);
  ASSERT_TRUE(until([&] { return model().opened()->revision == 3; })) << why();

  // Diagram ▸ History, compare with r2: the pane's bar counts the lines as the core's diff does.
  menu("diagram.history");
  HistorySheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<HistorySheet*>()) && sheet->isVisible(); }));
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.compare.2")) != nullptr; }));
  click("history.compare.2", sheet);
  ASSERT_TRUE(until([&] { return shown("doc.compare") && shown("doc.compare.added"); })) << why();
  const auto rows = await(model().docDiff(first, second));
  int added = 0, removed = 0;
  for (const auto& [kind, line] : rows) {
    added += kind == QStringLiteral("add");
    removed += kind == QStringLiteral("del");
  }
  ASSERT_GT(added + removed, 0);
  auto* addedLabel = qobject_cast<QLabel*>(shown("doc.compare.added"));
  auto* removedLabel = qobject_cast<QLabel*>(shown("doc.compare.removed"));
  ASSERT_TRUE(addedLabel && removedLabel);
  EXPECT_EQ(addedLabel->text(), L(QStringLiteral("더한 줄 {0}"), added));
  EXPECT_EQ(removedLabel->text(), L(QStringLiteral("뺀 줄 {0}"), removed));

  // The button flips between the changed lines and the text as it is now.
  auto* flip = qobject_cast<QPushButton*>(shown("doc.compare.flip"));
  ASSERT_TRUE(flip);
  const QString before = flip->text();
  shot(QStringLiteral("doc-compare"));
  QTest::mouseClick(flip, Qt::LeftButton);
  EXPECT_NE(flip->text(), before);
  QTest::mouseClick(flip, Qt::LeftButton);
  EXPECT_EQ(flip->text(), before);
}

TEST_F(PersonRoadDocs, TheListAndTheGalleryChooseTheDiagramShown) {
  launch();
  signUp();
  openSampleForEditing();
  const auto& diagrams = model().opened()->diagrams;
  ASSERT_GE(diagrams.size(), 2);
  const QString first = *model().diagramId();
  QString other;
  for (const auto& d : diagrams)
    if (d.id != first) other = d.id;

  // A click on another diagram's row in the list shows it.
  QString otherName;
  for (const auto& d : diagrams)
    if (d.id == other) otherName = d.name;
  openFromList(otherName);
  if (HasFatalFailure()) return;
  EXPECT_EQ(model().diagramId(), other);
  shot(QStringLiteral("list-by-kind"));
  click("diagrams.mode.1");
  EXPECT_TRUE(model().listByModel());
  shot(QStringLiteral("list-by-model"));
  click("diagrams.mode.0");

  // The gallery from the Diagram menu: a click on the first diagram's card shows it and closes.
  menu("diagram.gallery");
  QDialog* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = shownDialog("gallery.sheet")) != nullptr; }));
  QPointer<QDialog> open(sheet);
  auto* card = sheet->findChild<QAbstractButton*>(QStringLiteral("gallery.") + first);
  ASSERT_TRUE(card);
  until([&] { return !model().thumbs.isEmpty(); }); // the pictures, for the shot
  shot(QStringLiteral("gallery"), sheet);
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 40));
  EXPECT_TRUE(until([&] { return model().diagramId() == first && (!open || !open->isVisible()); }));

  // In dark: the list, and the gallery with its pictures drawn dark; Escape closes it.
  for (int i = 0; i < 3 && model().account().theme() != QLatin1String("dark"); ++i) {
    click("theme");
    QTest::qWait(50);
  }
  ASSERT_EQ(model().account().theme(), QLatin1String("dark"));
  shot(QStringLiteral("list-by-kind-dark"));
  const qsizetype lightPictures = model().thumbs.size();
  menu("diagram.gallery");
  sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = shownDialog("gallery.sheet")) != nullptr; }));
  open = sheet;
  until([&] { return model().thumbs.size() > lightPictures; }); // the dark pictures, for the shot
  shot(QStringLiteral("gallery-dark"), sheet);
  QTest::keyClick(sheet->findChild<QLineEdit*>(QStringLiteral("gallery.filter")), Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return !open || !open->isVisible(); }));
  EXPECT_EQ(model().diagramId(), first);
}

TEST_F(PersonRoadDocs, MermaidBlocksOfTheKindsTheCoreDrawsShowAsPictures) {
  launch();
  signUp();
  openSampleForEditing();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); }));
  writeDescription(QStringLiteral(
      "# 그림\n\n```mermaid\nsequenceDiagram\nparticipant C as Customer\nC->>Shop: order\nalt in stock\nShop-->>C: receipt\n"
      "else sold out\nShop-->>C: sorry\nend\nNote right of Shop: checks stock\n```\n\n"
      "```mermaid\nclassDiagram\nOrder <|-- WebOrder\nOrder *-- Line : has\nOrder : +int total\n```\n\n"
      "```mermaid\nC4Container\nPerson(u, \"User\")\nSystem_Boundary(s, \"Shop\") {\nContainer(web, \"Web\", \"React\")\n"
      "ContainerDb(db, \"Store\", \"SQLite\")\n}\nRel(u, web, \"Uses\")\nRel(web, db, \"Reads\")\n```\n\n"
      "```mermaid\nflowchart LR\nA --> B\n```\n"));
  if (HasFatalFailure()) return;

  // Three pictures; the flowchart stays code.
  const auto pictures = [&] {
    QList<QWidget*> out;
    for (QWidget* w : shown("doc.body")->findChildren<QWidget*>(QStringLiteral("doc.picture")))
      if (w->isVisible()) out << w;
    return out;
  };
  ASSERT_TRUE(until([&] { return pictures().size() == 3; })) << why();
  QList<QWidget*> codes;
  for (QWidget* w : shown("doc.body")->findChildren<QWidget*>(QStringLiteral("doc.codeBlock")))
    if (w->isVisible()) codes << w;
  ASSERT_EQ(codes.size(), 1);
  EXPECT_FALSE(codes[0]->parentWidget()->objectName() == QStringLiteral("doc.mermaid")) << "the flowchart is a plain code block";
  for (QWidget* p : pictures()) EXPECT_GT(p->height(), 40);
  shot(QStringLiteral("doc-mermaid"));
  // Further down, the C4 picture and the flowchart's code.
  auto* scroll = qobject_cast<QScrollArea*>(shown("doc.body"));
  ASSERT_TRUE(scroll);
  QTest::keyClick(scroll->verticalScrollBar(), Qt::Key_End);
  shot(QStringLiteral("doc-mermaid-end"));
  QTest::keyClick(scroll->verticalScrollBar(), Qt::Key_Home);

  // The first picture's button shows its code under it.
  QWidget* first = pictures()[0]->parentWidget();
  auto* toggle = first->findChild<QPushButton*>(QStringLiteral("doc.pictureCode"));
  ASSERT_TRUE(toggle && toggle->isVisible());
  QTest::mouseClick(toggle, Qt::LeftButton);
  ASSERT_TRUE(until([&] {
    for (QWidget* w : first->findChildren<QWidget*>(QStringLiteral("doc.codeBlock")))
      if (w->isVisible()) return true;
    return false;
  }));
  shot(QStringLiteral("doc-mermaid-code"));
}

TEST_F(PersonRoadDocs, PicturesNestedCodeAndWideCodeReadAsWritten) {
  launch();
  signUp();
  openSampleForEditing();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); }));
  const QString wide = QStringLiteral("SELECT o.id, c.email, o.total, o.created_at, o.status, o.shipping_address, "
                                      "o.billing_address, o.note FROM orders o JOIN customer c ON c.id = o.customer_id");
  writeDescription(QStringLiteral("# 그림과 코드\n\n![주문 흐름](https://example.com/flow.png)\n\n```sql\n") + wide +
               QStringLiteral("\n```\n\n- 목록 안의 코드:\n\n  ```sql\n  select 1;\n  ```\n\n"
                              "> 인용 안의 그림:\n>\n> ```mermaid\n> sequenceDiagram\n> A->>B: hi\n> ```\n"));
  if (HasFatalFailure()) return;

  // The picture reads as its name, linked to the picture; none of its markup shows.
  ASSERT_TRUE(until([&] { return reads(QStringLiteral("주문 흐름")); })) << why();
  QTextBrowser* flow = nullptr;
  for (auto* f : shown("doc.body")->findChildren<QTextBrowser*>(QStringLiteral("doc.flow"))) {
    if (!f->isVisible()) continue;
    EXPECT_FALSE(f->toPlainText().contains(QStringLiteral("!["))) << f->toPlainText().toStdString();
    if (f->toPlainText().contains(QStringLiteral("주문 흐름"))) flow = f;
  }
  ASSERT_TRUE(flow);
  EXPECT_TRUE(linkPoint(*flow, QStringLiteral("https://example.com/flow.png")));

  // Both code blocks, the one in the list too, have their copy button; the wide one opens at its
  // first column, scrollable to the rest.
  const auto codeBlocks = [&](QWidget* in) {
    QList<QWidget*> out;
    for (QWidget* w : in->findChildren<QWidget*>(QStringLiteral("doc.codeBlock")))
      if (w->isVisible()) out << w;
    return out;
  };
  ASSERT_TRUE(until([&] { return codeBlocks(shown("doc.body")).size() == 2; })) << why();
  const auto opensAtTheStart = [&](QWidget* in) {
    for (QWidget* block : codeBlocks(in)) {
      auto* code = block->findChild<QTextEdit*>(QStringLiteral("doc.code"));
      if (!code || !code->toPlainText().startsWith(QStringLiteral("SELECT"))) continue;
      return code->horizontalScrollBar()->maximum() > 0 && code->horizontalScrollBar()->value() == 0 &&
             code->cursorForPosition(QPoint(14, 14)).position() <= 1;
    }
    return false;
  };
  ASSERT_TRUE(until([&] { return opensAtTheStart(shown("doc.body")); })) << "the wide code opens scrolled sideways";
  QWidget* listed = nullptr;
  for (QWidget* block : codeBlocks(shown("doc.body")))
    if (block->findChild<QTextEdit*>(QStringLiteral("doc.code"))->toPlainText() == QStringLiteral("select 1;")) listed = block;
  ASSERT_TRUE(listed) << "the code in the list is a code block of its own";
  auto* copy = listed->findChild<QPushButton*>(QStringLiteral("ai.code.copy"));
  ASSERT_TRUE(copy && copy->isVisible());
  QApplication::clipboard()->clear();
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_TRUE(until([&] { return QApplication::clipboard()->text() == QStringLiteral("select 1;"); }));
  // The check mark is drawn apart from the word, never glued to it as "✓복사됨" at caption size.
  EXPECT_EQ(copy->text(), QStringLiteral("복사됨"));
  EXPECT_FALSE(copy->icon().isNull());
  EXPECT_LE(copy->iconSize().width() + copy->fontMetrics().horizontalAdvance(copy->text()), copy->width());
  shot(QStringLiteral("doc-code-copied"), listed);
  // The mermaid code in the quote is drawn as a picture.
  ASSERT_TRUE(until([&] {
    for (QWidget* w : shown("doc.body")->findChildren<QWidget*>(QStringLiteral("doc.picture")))
      if (w->isVisible() && w->height() > 20) return true;
    return false;
  })) << why();
  shot(QStringLiteral("doc-nested"));

  // The description window shows it alike.
  click("doc.popout");
  ASSERT_TRUE(until([&] { return model().docWindow() && model().docWindow()->isVisible(); }));
  QWidget* docWindow = model().docWindow();
  ASSERT_TRUE(until([&] { return shown("doc.body", docWindow) && codeBlocks(shown("doc.body", docWindow)).size() == 2; }));
  EXPECT_TRUE(until([&] { return opensAtTheStart(shown("doc.body", docWindow)); })) << "in the description window";
  shot(QStringLiteral("doc-nested-window"), docWindow);
  click("doc.window.close", docWindow);
}
