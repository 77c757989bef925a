// A person's road through the assistant: Tools ▸ AI chat opens the panel beside the diagram, a
// question typed into the composer and sent with Return comes back from a provider on loopback
// with a proposal, the card's apply button makes its three edits through the server, and one
// undo takes all three back.
#include "PersonRoad.h"

#include "ChatProviderDouble.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QPlainTextEdit>

namespace {

class PersonRoadAssistant : public PersonRoad {
protected:
  void SetUp() override {
    PersonRoad::SetUp();
    if (HasFatalFailure()) return;
    // The same server, started with the provider double as its own AI.
    server = std::make_unique<ServerProcess>(dir.path() + QStringLiteral("/ai-server"),
                                             QStringList{QStringLiteral("--ai-url"), QString::fromStdString(provider.url()),
                                                         QStringLiteral("--ai-model"), QStringLiteral("double-model")});
    ASSERT_TRUE(server->start()) << server->output().toStdString();
  }

  QString projectOnServer() const { return model().scratch ? model().scratch->id : model().opened()->id; }

  static std::size_t notesSaying(const kestrova::Model& m, const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& [id, e] : m.elements.rows())
      n += kestrova::text(e, "type") == "NOTE" && kestrova::text(e, "text").rfind(prefix, 0) == 0;
    return n;
  }

  QWidget* panel() const { return window().findChild<QWidget*>(QStringLiteral("ai.panel")); }

  ChatProviderDouble provider;
};

} // namespace

TEST_F(PersonRoadAssistant, AnAnswersProposalAppliesAsOneUndoStep) {
  const std::string reply =
      "메모 세 개를 붙입니다.\n\n```json\n{\"operations\": ["
      "{\"op\": \"addNote\", \"args\": [\"$diagram\", [40, 40], \"AI 메모 1\"]},"
      "{\"op\": \"addNote\", \"args\": [\"$diagram\", [300, 40], \"AI 메모 2\"]},"
      "{\"op\": \"addNote\", \"args\": [\"$diagram\", [560, 40], \"AI 메모 3\"]},"
      "{\"op\": \"deleteDiagram\", \"args\": [\"x\"]}]}\n```\n";
  const std::size_t cut = reply.find("\n\n"); // between whole characters
  provider.script(ChatProviderDouble::streaming({reply.substr(0, cut), reply.substr(cut)}, 1200, "double-model"));
  launch();
  signUp();
  openSampleForEditing();

  menu("tools.aiChat");
  ASSERT_TRUE(until([&] { return panel() && panel()->isVisible(); })) << why();
  auto* picker = find<QWidget>(*panel(), "ai.provider");
  ASSERT_TRUE(until([&] { return picker->isEnabled(); })) << "the server's AI is offered";
  auto* input = find<QPlainTextEdit>(*panel(), "ai.input");
  QTest::mouseClick(input->viewport(), Qt::LeftButton);
  QTest::keyClicks(input, QStringLiteral("Add three notes"));
  chord(QKeySequence(Qt::Key_Return));
  // The question goes at once; the composer is empty again.
  EXPECT_TRUE(until([&] { return input->toPlainText().isEmpty(); }));
  ASSERT_TRUE(until([&] { return panel()->findChild<QWidget*>(QStringLiteral("ai.progress")) != nullptr; })) << why();
  shot(QStringLiteral("assistant-progress"));
  QAbstractButton* apply = nullptr;
  ASSERT_TRUE(until([&] { return (apply = panel()->findChild<QAbstractButton*>(QStringLiteral("ai.apply"))) != nullptr; }, 30000))
      << why();
  EXPECT_NE(panel()->findChild<QWidget*>(QStringLiteral("ai.answer")), nullptr);
  shot(QStringLiteral("assistant-answer"));

  // The first edit takes the local project to the server as a working copy.
  QTest::mouseClick(apply, Qt::LeftButton);
  QLabel* applied = nullptr;
  ASSERT_TRUE(until([&] {
    applied = panel()->findChild<QLabel*>(QStringLiteral("ai.applied"));
    return applied && applied->text().startsWith(QStringLiteral("적용함"));
  }, 30000)) << why();
  EXPECT_TRUE(applied->text().contains(QStringLiteral("3"))) << applied->text().toStdString();
  ASSERT_TRUE(settled());
  shot(QStringLiteral("assistant-applied"));
  // Closed and opened again, the panel brings back the conversation with its result; the saved
  // chat is in the list.
  click("ai.close", panel());
  ASSERT_TRUE(until([&] { return !panel(); }));
  menu("tools.aiChat");
  ASSERT_TRUE(until([&] {
    auto* again = panel() ? panel()->findChild<QLabel*>(QStringLiteral("ai.applied")) : nullptr;
    return again && again->text().startsWith(QStringLiteral("적용함"));
  })) << why();
  click("ai.history", panel());
  ASSERT_TRUE(until([&] { return panel()->findChildren<QWidget*>(QStringLiteral("ai.chat")).size() == 1; })) << why();
  const kestrova::Model after = serverModel(projectOnServer());
  EXPECT_EQ(notesSaying(after, "AI 메모"), 3u);
  const std::size_t diagrams = after.diagrams.size();

  // One undo takes all three back; the diagrams stayed as they were throughout.
  menu("edit.undo");
  ASSERT_TRUE(until([&] { return notesSaying(serverModel(projectOnServer()), "AI 메모") == 0; })) << why();
  EXPECT_EQ(serverModel(projectOnServer()).diagrams.size(), diagrams);
}

// 내 AI 설정 from the account menu: the server's own AI is listed as granted; an own provider is
// added, edited and deleted (a delete takes two presses), each as the server then stores it.
TEST_F(PersonRoadAssistant, TheMembersOwnProvidersAreAddedEditedAndDeletedOnTheServer) {
  launch();
  signUp();
  accountMenuItem("account.myAi");
  QDialog* sheet = nullptr;
  ASSERT_TRUE(until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == QLatin1String("myAi.sheet") && d->isVisible()) sheet = d;
    return sheet && sheet->findChild<QWidget*>(QStringLiteral("myAi.row.granted"));
  })) << why();
  EXPECT_EQ(sheet->size(), QSize(680, 580));
  const auto mine = [&] { return await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/ai/providers")))["mine"]; };

  click("ai.mine.add", sheet);
  type("ai.form.name", QStringLiteral("Road Claude"), sheet);
  type("ai.form.model", QStringLiteral("claude-road"), sheet);
  type("ai.form.key", QStringLiteral("sk-road-secret"), sheet);
  shot(QStringLiteral("assistant-providers-form"), sheet);
  click("ai.form.save", sheet);
  ASSERT_TRUE(until([&] { return mine().size() == 1 && sheet->findChild<QWidget*>(QStringLiteral("myAi.row.mine")); })) << why();
  EXPECT_EQ(mine()[0].value("name", ""), "Road Claude");
  EXPECT_TRUE(mine()[0].value("hasKey", false));

  click("myAi.edit", sheet);
  type("ai.form.name", QStringLiteral("Road Claude 2"), sheet);
  click("ai.form.save", sheet);
  ASSERT_TRUE(until([&] { return mine().size() == 1 && mine()[0].value("name", "") == "Road Claude 2"; })) << why();
  shot(QStringLiteral("assistant-providers"), sheet);

  click("myAi.delete", sheet);
  EXPECT_EQ(mine().size(), 1u) << "one press only arms the delete";
  ASSERT_TRUE(until([&] { return sheet->findChild<QAbstractButton*>(QStringLiteral("myAi.delete")) != nullptr; }));
  click("myAi.delete", sheet);
  ASSERT_TRUE(until([&] { return mine().empty(); })) << why();
}

namespace {

// The words of every label of a widget, one text.
QString wordsIn(const QWidget& w) {
  QString out;
  for (const QLabel* l : w.findChildren<QLabel*>())
    if (l->isVisibleTo(&w)) out += l->text() + u'\n';
  return out;
}

// Whether a label shows its whole text at its width (wrapped where it wraps).
bool wholeTextShows(const QLabel& l) {
  const QRect needed = QFontMetrics(l.font()).boundingRect(QRect(0, 0, l.width(), 100000), Qt::TextWordWrap, l.text());
  return needed.height() <= l.height() && l.height() > 0;
}

} // namespace

// The proposal's card says in words what it adds, with
// the table's name and columns; the table lands clear of the one the assistant put it on, as an
// insert from the menu would; and after Edit ▸ Undo the card offers to apply again.
TEST_F(PersonRoadAssistant, AProposalReadsInWordsLandsClearAndFollowsUndo) {
  launch();
  signUp();
  openSampleForEditing();
  const auto orders = shapeLabelled(QStringLiteral("orders"));
  ASSERT_TRUE(orders) << why();
  const nlohmann::json ops = {
      {{"op", "addTable"}, {"args", {"$diagram", {orders->frame.x(), orders->frame.y()}}}},
      {{"op", "renameNode"}, {"args", {"$1.node", "customers"}}},
      {{"op", "addColumn"}, {"args", {"$1.node", {{"name", "email"}, {"type", "VARCHAR(80)"}}}}}};
  provider.script(ChatProviderDouble::streaming({"고객 테이블을 만듭니다.\n\n```json\n" + nlohmann::json{{"operations", ops}}.dump() + "\n```\n"},
                                                200, "double-model"));
  menu("tools.aiChat");
  ASSERT_TRUE(until([&] { return panel() && panel()->isVisible(); })) << why();
  ASSERT_TRUE(until([&] { return find<QWidget>(*panel(), "ai.provider")->isEnabled(); }));
  auto* input = find<QPlainTextEdit>(*panel(), "ai.input");
  QTest::mouseClick(input->viewport(), Qt::LeftButton);
  const QString question = QStringLiteral("Please add a customers table beside the orders table, with an email column "
                                          "that holds up to eighty characters, so that every order can reach its customer.");
  QTest::keyClicks(input, question);
  chord(QKeySequence(Qt::Key_Return));
  QLabel* asked = nullptr;
  ASSERT_TRUE(until([&] { return (asked = panel()->findChild<QLabel*>(QStringLiteral("ai.question"))) && asked->isVisible(); }));
  QAbstractButton* apply = nullptr;
  ASSERT_TRUE(until([&] { return (apply = panel()->findChild<QAbstractButton*>(QStringLiteral("ai.apply"))) != nullptr; }, 30000))
      << why();
  asked = panel()->findChild<QLabel*>(QStringLiteral("ai.question"));
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->text(), question);
  // The person's own words wrap in their bubble, all of them shown.
  EXPECT_TRUE(until([&] {
    asked = panel()->findChild<QLabel*>(QStringLiteral("ai.question"));
    return asked && asked->isVisible() && wholeTextShows(*asked);
  })) << (asked ? asked->width() : 0) << "×" << (asked ? asked->height() : 0);
  const QString card = wordsIn(*find<QWidget>(*panel(), "ai.card"));
  shot(QStringLiteral("assistant-card-words"));
  for (const char* word : {"customers", "email VARCHAR(80)"}) EXPECT_TRUE(card.contains(QLatin1String(word))) << card.toStdString();
  for (const char* op : {"addTable", "renameNode", "addColumn"}) EXPECT_FALSE(card.contains(QLatin1String(op))) << card.toStdString();

  QTest::mouseClick(apply, Qt::LeftButton);
  ASSERT_TRUE(until([&] {
    auto* applied = panel()->findChild<QLabel*>(QStringLiteral("ai.applied"));
    return applied && applied->text().startsWith(QStringLiteral("적용함"));
  }, 30000)) << why();
  ASSERT_TRUE(settled()) << why();
  std::optional<SceneShape> made;
  ASSERT_TRUE(until([&] { return (made = shapeLabelled(QStringLiteral("customers"))).has_value(); })) << why();
  EXPECT_FALSE(made->frame.intersects(orders->frame)) << made->frame.x() << "," << made->frame.y();
  shot(QStringLiteral("assistant-card-applied"));

  menu("edit.undo");
  ASSERT_TRUE(until([&] { return !shapeLabelled(QStringLiteral("customers")); })) << why();
  ASSERT_TRUE(until([&] {
    auto* again = panel()->findChild<QAbstractButton*>(QStringLiteral("ai.apply"));
    return again && again->isVisible() && !panel()->findChild<QLabel*>(QStringLiteral("ai.applied"));
  })) << why();
  menu("edit.redo");
  ASSERT_TRUE(until([&] {
    auto* applied = panel()->findChild<QLabel*>(QStringLiteral("ai.applied"));
    return applied && applied->text().startsWith(QStringLiteral("적용함"));
  })) << why();
}

// A proposal whose every step fails: its long error wraps inside the pill over the diagram.
TEST_F(PersonRoadAssistant, AFailedProposalsErrorShowsWholeInItsPill) {
  nlohmann::json ops = nlohmann::json::array();
  for (int i = 0; i < 6; ++i)
    ops.push_back({{"op", "renameNode"}, {"args", {"no-such-element-" + std::to_string(i), "renamed_" + std::to_string(i)}}});
  provider.script(ChatProviderDouble::streaming({"이름을 바꿉니다.\n\n```json\n" + nlohmann::json{{"operations", ops}}.dump() + "\n```\n"},
                                                200, "double-model"));
  launch();
  signUp();
  openSampleForEditing();
  menu("tools.aiChat");
  ASSERT_TRUE(until([&] { return panel() && panel()->isVisible(); })) << why();
  ASSERT_TRUE(until([&] { return find<QWidget>(*panel(), "ai.provider")->isEnabled(); }));
  auto* input = find<QPlainTextEdit>(*panel(), "ai.input");
  QTest::mouseClick(input->viewport(), Qt::LeftButton);
  QTest::keyClicks(input, QStringLiteral("Rename them"));
  chord(QKeySequence(Qt::Key_Return));
  QAbstractButton* apply = nullptr;
  ASSERT_TRUE(until([&] { return (apply = panel()->findChild<QAbstractButton*>(QStringLiteral("ai.apply"))) != nullptr; }, 30000))
      << why();
  QTest::mouseClick(apply, Qt::LeftButton);
  QLabel* text = nullptr;
  ASSERT_TRUE(until([&] {
    text = window().findChild<QLabel*>(QStringLiteral("notice.text"));
    return text && text->isVisible() && text->text().contains(QStringLiteral("못 한 것"));
  }, 30000)) << why();
  QApplication::processEvents();
  shot(QStringLiteral("assistant-failed-pill"));
  EXPECT_TRUE(wholeTextShows(*text)) << text->width() << "×" << text->height() << " " << text->text().toStdString();
  const QWidget* pill = text->parentWidget();
  EXPECT_TRUE(pill->parentWidget()->rect().contains(pill->geometry())) << pill->geometry().width();
}

// The provider picker in a small window shows its choice whole, and the list it opens each choice.
TEST_F(PersonRoadAssistant, TheProviderPickerShowsItsChoiceWhole) {
  launch();
  signUp();
  openSampleForEditing();
  window().resize(1024, 700);
  menu("tools.aiChat");
  ASSERT_TRUE(until([&] { return panel() && panel()->isVisible(); })) << why();
  auto* picker = find<QComboBox>(*panel(), "ai.provider");
  ASSERT_TRUE(until([&] { return picker->isEnabled() && !picker->currentText().isEmpty(); })) << why();
  QApplication::processEvents();
  QStyleOptionComboBox option;
  option.initFrom(picker);
  option.editable = false;
  const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
  EXPECT_LE(picker->fontMetrics().horizontalAdvance(picker->currentText()), field.width())
      << picker->currentText().toStdString() << " in " << field.width();
  for (int i = 0; i < picker->count(); ++i)
    EXPECT_LE(picker->fontMetrics().horizontalAdvance(picker->itemText(i)), picker->view()->minimumWidth());
  shot(QStringLiteral("assistant-picker"));
}
