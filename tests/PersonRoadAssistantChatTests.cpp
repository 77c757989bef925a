// A person's road through the assistant's conversations, with the server's own AI reached as an
// OpenAI-compatible service on loopback: saved chats open on arrival and go after a second
// press, an applied result comes back from the server, an answer is copied and saved, another
// diagram's question stays out of the diagram on show, and the federation guide shows the
// server's values.
#include "PersonRoad.h"

#include "ChatProviderDouble.h"

#include "Window/AnswerFile.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QAbstractItemView>
#include <QPlainTextEdit>

namespace {

using Dialect = ChatProviderDouble::Dialect;

class PersonRoadAssistantChat : public PersonRoad {
protected:
  // An address ending in /v1 makes the server speak the OpenAI-compatible dialect to it.
  QStringList serverArguments() const override {
    return {QStringLiteral("--ai-url"), QString::fromStdString(provider.url() + "/v1"), QStringLiteral("--ai-model"),
            QStringLiteral("double-model")};
  }

  // The whole reply in one piece.
  static ChatProviderDouble::Script says(const std::string& reply) {
    return ChatProviderDouble::streaming({reply}, 50, "double-model", Dialect::openAi);
  }

  // The last thing the member asked, as the provider was sent it.
  static std::string question(const nlohmann::json& body) {
    const auto& messages = body.value("messages", nlohmann::json::array());
    return messages.empty() ? std::string() : messages.back().value("content", std::string());
  }

  // The combo box opened with a click and the item clicked in its list (the list lets the
  // release of the opening click pass for a moment, so the item is clicked until it takes).
  void pick(QComboBox& box, int row) {
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return box.view()->isVisible(); })) << why();
    ASSERT_TRUE(until([&] {
      if (box.view()->isVisible())
        QTest::mouseClick(box.view()->viewport(), Qt::LeftButton, {}, box.view()->visualRect(box.model()->index(row, 0)).center());
      return box.currentIndex() == row && !box.view()->isVisible();
    })) << why();
  }

  QWidget* panel() const { return window().findChild<QWidget*>(QStringLiteral("ai.panel")); }

  void openPanel() {
    menu("tools.aiChat");
    ASSERT_TRUE(until([&] { return panel() && panel()->isVisible(); })) << why();
    ASSERT_TRUE(until([&] { return find<QWidget>(*panel(), "ai.provider")->isEnabled(); })) << "the server's AI is offered";
  }

  // Typed into the composer and sent with Return.
  void ask(const QString& text) {
    auto* input = find<QPlainTextEdit>(*panel(), "ai.input");
    QTest::mouseClick(input->viewport(), Qt::LeftButton);
    QTest::keyClicks(input, text);
    chord(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(until([&] { return input->toPlainText().isEmpty(); })) << why();
  }

  QStringList shown(const char* name) const {
    QStringList out;
    if (panel())
      for (auto* l : panel()->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (l->isVisible()) out << l->text();
    return out;
  }

  QString progressWords() const {
    auto* row = panel() ? panel()->findChild<QWidget*>(QStringLiteral("ai.progress")) : nullptr;
    auto* words = row ? row->findChild<QLabel*>(QStringLiteral("ai.meta")) : nullptr;
    return words ? words->text() : QString();
  }

  template <typename T = QAbstractButton>
  T* button(const QString& name) const {
    return panel() ? panel()->findChild<T*>(name) : nullptr;
  }

  // The chats the server keeps for a project and diagram, newest first.
  std::vector<nlohmann::json> chatsOnServer(const QString& project, const QString& diagram) {
    const QString path = QStringLiteral("/ai/chats?project=") + KestrovaClient::escaped(project, {}) + QStringLiteral("&diagram=") +
                         KestrovaClient::escaped(diagram, {});
    const nlohmann::json data = await(serverClient()->call(QStringLiteral("GET"), path));
    return data.value("items", nlohmann::json::array()).get<std::vector<nlohmann::json>>();
  }

  QString serverProvider() {
    const nlohmann::json data = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/ai/providers")));
    return QString::fromStdString(data.at("granted").at(0).at("providerId").get<std::string>());
  }

  // A question asked straight at the server, as another window of this member would have.
  nlohmann::json askServer(const QString& project, const QString& diagram, const std::string& text) {
    const nlohmann::json body = {{"providerId", serverProvider().toStdString()},
                                 {"messages", {{{"role", "user"}, {"content", text}}}},
                                 {"context", nlohmann::json::object()},
                                 {"chat", {{"chatId", nullptr}, {"projectKey", project.toStdString()}, {"diagramId", diagram.toStdString()}}}};
    return await(serverClient()->aiChat(body, {}));
  }

  ChatProviderDouble provider;
};

const std::string oneNote = "메모 하나를 붙입니다.\n\n```json\n{\"operations\": ["
                            "{\"op\": \"addNote\", \"args\": [\"$diagram\", [40, 40], \"AI 메모\"]}]}\n```\n";

} // namespace

TEST_F(PersonRoadAssistantChat, ArrivalOpensTheFirstSavedChatAndADeleteTakesTwoPresses) {
  provider.script([](const nlohmann::json& body) { return says("답: " + question(body)); });
  launch();
  signUp();
  openSampleForEditing();
  const QString project = model().opened()->id, diagram = *model().diagramId();
  // Two chats of this diagram saved before the panel was ever shown in this run.
  askServer(project, diagram, "처음 물음");
  askServer(project, diagram, "나중 물음");
  const auto saved = chatsOnServer(project, diagram);
  ASSERT_EQ(saved.size(), 2u);
  const QString first = QString::fromStdString(saved[0].at("chatId").get<std::string>());
  const QString second = QString::fromStdString(saved[1].at("chatId").get<std::string>());
  const nlohmann::json firstTurns = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/ai/chats/") + first));
  const QString firstQuestion = QString::fromStdString(firstTurns.at("items").at(0).at("content").get<std::string>());

  openPanel();
  ASSERT_TRUE(until([&] { return shown("ai.question") == QStringList{firstQuestion}; })) << why() << " " << shown("ai.question").join(u'|').toStdString();

  click("ai.history", panel());
  ASSERT_TRUE(until([&] { return panel()->findChildren<QWidget*>(QStringLiteral("ai.chat")).size() == 2; })) << why();
  shot(QStringLiteral("assistant-chats"));
  // One press arms the row and deletes nothing; a press on another row arms that one instead.
  const QString deleteFirst = QStringLiteral("ai.chat.delete.") + first, deleteSecond = QStringLiteral("ai.chat.delete.") + second;
  QTest::mouseClick(button(deleteSecond), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return button(deleteSecond) && button(deleteSecond)->text() == QStringLiteral("지우기"); })) << why();
  QTest::mouseClick(button(deleteFirst), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return button(deleteFirst) && button(deleteFirst)->text() == QStringLiteral("지우기"); })) << why();
  EXPECT_EQ(button(deleteSecond)->text(), QStringLiteral("×"));
  EXPECT_EQ(chatsOnServer(project, diagram).size(), 2u) << "a first press deletes nothing";
  // The second press on the same row deletes the chat on show: the conversation empties.
  QTest::mouseClick(button(deleteFirst), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return chatsOnServer(project, diagram).size() == 1; })) << why();
  EXPECT_EQ(QString::fromStdString(chatsOnServer(project, diagram)[0].at("chatId").get<std::string>()), second);
  ASSERT_TRUE(until([&] { return shown("ai.question").isEmpty() && panel()->findChildren<QWidget*>(QStringLiteral("ai.chat")).size() == 1; }))
      << why();
}

TEST_F(PersonRoadAssistantChat, AnAnswerIsCopiedSavedAndItsAppliedResultReadsBackFromTheServer) {
  provider.script(says(oneNote));
  launch();
  signUp();
  openSampleForEditing();
  const QString project = model().opened()->id, diagram = *model().diagramId();
  const QString diagramName = model().scene()->name;
  openPanel();
  ask(QStringLiteral("Add one note"));
  ASSERT_TRUE(until([&] { return button(QStringLiteral("ai.apply")) != nullptr; }, 30000)) << why();
  // The answer as the server keeps it (the proposal's block cut out of the reply).
  const auto saved = chatsOnServer(project, diagram);
  ASSERT_EQ(saved.size(), 1u);
  const QString chat = QString::fromStdString(saved[0].at("chatId").get<std::string>());
  const auto turnsOnServer = [&] { return await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/ai/chats/") + chat))["items"]; };
  const QString answerText = QString::fromStdString(turnsOnServer().at(1).at("content").get<std::string>());
  ASSERT_FALSE(answerText.isEmpty());

  // Copy puts the answer's markdown on the clipboard.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::mouseClick(button(QStringLiteral("ai.copy")), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), answerText);
  EXPECT_EQ(button(QStringLiteral("ai.copy"))->text(), QStringLiteral("복사됨"));
  EXPECT_FALSE(button(QStringLiteral("ai.copy"))->icon().isNull());
  EXPECT_TRUE(until([&] { return button(QStringLiteral("ai.copy"))->text() == QStringLiteral("복사"); }, 5000));

  // Download suggests the diagram's name and the answer's time, and writes the markdown.
  const QString target = dir.path() + QStringLiteral("/answer.md");
  auto suggested = std::make_shared<QString>();
  answer<QFileDialog>("panel.save", [target, suggested](QFileDialog& panel) {
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    if (suggested->isEmpty()) *suggested = field->text();
    field->setText(target);
    static_cast<QDialog&>(panel).accept();
  });
  QTest::mouseClick(button(QStringLiteral("ai.download")), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return QFile::exists(target); })) << why();
  EXPECT_TRUE(suggested->startsWith(AnswerFile::cleaned(diagramName) + QStringLiteral("-AI-"))) << suggested->toStdString();
  EXPECT_TRUE(suggested->endsWith(QStringLiteral(".md"))) << suggested->toStdString();
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), AnswerFile::data(answerText));

  QTest::mouseClick(button(QStringLiteral("ai.apply")), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return !shown("ai.applied").isEmpty() && shown("ai.applied")[0].startsWith(QStringLiteral("적용함")); }, 30000))
      << why();
  const QString result = shown("ai.applied")[0];
  ASSERT_TRUE(settled());
  // The result was recorded on the answer's turn of the saved chat.
  ASSERT_TRUE(until([&] {
    const nlohmann::json turns = turnsOnServer();
    return turns.size() == 2 && turns[1].value("body", nlohmann::json::object()).value("applied", "") == result.toStdString();
  })) << why();

  // A new chat leaves it behind; opened again from the list, it comes from the server with its
  // result on the card.
  click("ai.new", panel());
  ASSERT_TRUE(until([&] { return shown("ai.applied").isEmpty() && !button(QStringLiteral("ai.copy")); })) << why();
  click("ai.history", panel());
  ASSERT_TRUE(until([&] { return button(QStringLiteral("ai.chat.") + chat) != nullptr; })) << why();
  QTest::mouseClick(button(QStringLiteral("ai.chat.") + chat), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return shown("ai.applied") == QStringList{result}; })) << why();
  EXPECT_EQ(button(QStringLiteral("ai.apply")), nullptr) << "an applied proposal cannot be applied again";
  EXPECT_FALSE(panel()->findChild<QWidget*>(QStringLiteral("ai.chats"))->isVisible()) << "opening a chat closes the list";
}

TEST_F(PersonRoadAssistantChat, TheProgressOfAQuestionAboutAnotherDiagramStaysOutOfTheDiagramOnShow) {
  // The second question's reply stops after its first piece until the test lets it go on.
  const std::string start = ChatProviderDouble::start(Dialect::openAi, "double-model");
  ChatProviderDouble::Script held;
  held.steps = {{ChatProviderDouble::Step::chunk, start},
                {ChatProviderDouble::Step::chunk, ChatProviderDouble::piece(Dialect::openAi, "첫 조각, ", "double-model")},
                {ChatProviderDouble::Step::hold},
                {ChatProviderDouble::Step::chunk, ChatProviderDouble::piece(Dialect::openAi, "둘째 조각이 이어지고 ", "double-model")},
                {ChatProviderDouble::Step::pause, {}, 1500},
                {ChatProviderDouble::Step::chunk, ChatProviderDouble::piece(Dialect::openAi, "끝.", "double-model")},
                {ChatProviderDouble::Step::chunk, ChatProviderDouble::end(Dialect::openAi, "double-model")}};
  provider.script([held](const nlohmann::json& body) { return question(body) == "Answer slowly" ? held : says(oneNote); });
  launch();
  signUp();
  openSampleForEditing();
  const QString here = model().scene()->name;
  QString other, type;
  for (const auto& d : model().opened()->diagrams)
    if (d.id == *model().diagramId()) type = d.type;
  for (const auto& d : model().opened()->diagrams)
    if (d.id != *model().diagramId() && d.type == type && d.name != here && other.isEmpty()) other = d.name;
  ASSERT_FALSE(other.isEmpty());
  openPanel();
  ask(QStringLiteral("Add one note"));
  ASSERT_TRUE(until([&] { return button(QStringLiteral("ai.apply")) != nullptr; }, 30000)) << why();

  ask(QStringLiteral("Answer slowly"));
  const QString writing = QStringLiteral("답을 쓰는 중");
  ASSERT_TRUE(until([&] { return progressWords().startsWith(writing); }, 30000)) << why() << " " << progressWords().toStdString();
  // "답을 쓰는 중 · 6자 · 3초": the characters of the first piece.
  const QString firstPiece = progressWords().section(QStringLiteral(" · "), 1, 1);
  shot(QStringLiteral("assistant-turns-card-progress"));

  openFromList(other);
  ASSERT_TRUE(until([&] { return shown("ai.empty.text").join(QString()).contains(other); })) << why();
  // What the reply writes from now on belongs to the other diagram: the count of characters on
  // show here never moves past the first piece, and the answer does not land here.
  provider.release();
  bool moved = false;
  ASSERT_TRUE(until([&] {
    const QString words = progressWords();
    moved = moved || (words.startsWith(writing) && words.section(QStringLiteral(" · "), 1, 1) != firstPiece);
    return !panel()->findChild<QWidget*>(QStringLiteral("ai.progress"));
  }, 30000)) << why();
  EXPECT_FALSE(moved);
  EXPECT_EQ(panel()->findChild<QWidget*>(QStringLiteral("ai.answer")), nullptr);
  EXPECT_TRUE(shown("ai.question").isEmpty());

  // Back on the first diagram the whole answer is there, under its question.
  openFromList(here);
  ASSERT_TRUE(until([&] { return shown("ai.question").size() == 2; })) << why();
  EXPECT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ai.answer")).size(), 2);
}

// 내 AI 설정 ▸ 내 AI ▸ 종류 "Claude — ID 페더레이션": the console guide shows what the server
// wants registered, and its copy buttons hand over the whole values.
TEST_F(PersonRoadAssistantChat, TheFederationGuideShowsTheServersValues) {
  launch();
  signUp();
  accountMenuItem("account.myAi");
  QDialog* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = shownDialog("myAi.sheet")) != nullptr; })) << why();
  click("ai.mine.add", sheet);
  auto* kind = find<QComboBox>(*sheet, "ai.form.kind");
  ASSERT_TRUE(kind);
  EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("ai.guide")), nullptr) << "a key provider needs no guide";
  pick(*kind, 1);

  const nlohmann::json info = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/ai/federation")));
  QList<QLabel*> values;
  ASSERT_TRUE(until([&] {
    values = sheet->findChildren<QLabel*>(QStringLiteral("ai.guide.value"));
    return values.size() == 4;
  })) << why();
  EXPECT_EQ(values[0]->text().toStdString(), info.at("issuer").get<std::string>());
  EXPECT_EQ(values[1]->text().toStdString(), info.at("subject").get<std::string>()) << "a member's own provider";
  EXPECT_EQ(values[2]->text().toStdString(), info.at("audience").get<std::string>());
  EXPECT_TRUE(values[3]->text().startsWith(QStringLiteral("{\n  \"keys\": [")));
  shot(QStringLiteral("assistant-providers-guide"), sheet);
  shot(QStringLiteral("assistant-guide"), sheet->findChild<QWidget*>(QStringLiteral("ai.guide")));
  const QList<QAbstractButton*> copies = sheet->findChildren<QAbstractButton*>(QStringLiteral("ai.guide.copy"));
  ASSERT_EQ(copies.size(), 4);
  QTest::mouseClick(copies[3], Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), info.at("keys").dump(2)) << "the whole keys, however many lines";

  // Back to a key provider, the guide goes; federation again fetches anew.
  pick(*kind, 0);
  ASSERT_TRUE(until([&] { return !sheet->findChild<QWidget*>(QStringLiteral("ai.guide")); })) << why();
}
