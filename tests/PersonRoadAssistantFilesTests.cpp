// A person's road with an attachment: the paper clip of the assistant's composer opens the file
// panel, the chosen SQL file waits as a chip, and Return sends it with the question to the
// provider on loopback; the saved chat on the server keeps the attachment with the question.
#include "PersonRoad.h"

#include "ChatProviderDouble.h"

#include "Assistant/AiChatPanel.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class PersonRoadAssistantFiles : public PersonRoad {
protected:
  QStringList serverArguments() const override {
    return {QStringLiteral("--ai-url"), QString::fromStdString(provider.url()), QStringLiteral("--ai-model"),
            QStringLiteral("double-model")};
  }
  AiChatPanel* panel() const { return window().findChild<AiChatPanel*>(QStringLiteral("ai.panel")); }

  ChatProviderDouble provider;
};

} // namespace

TEST_F(PersonRoadAssistantFiles, AFileAttachedByThePaperClipGoesWithTheQuestion) {
  provider.script(ChatProviderDouble::streaming({"orders 표를 봤습니다."}, 0, "double-model"));
  const QString schema = dir.path() + QStringLiteral("/orders-schema.sql");
  {
    QFile file(schema);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CREATE TABLE orders_attached (id bigint PRIMARY KEY);\n");
  }
  launch();
  signUp();
  openSampleForEditing();
  menu("tools.aiChat");
  ASSERT_TRUE(until([&] { return panel() && panel()->isVisible(); })) << why();
  ASSERT_TRUE(until([&] { return find<QWidget>(*panel(), "ai.provider")->isEnabled(); })) << "the server's AI is offered";

  answer<QFileDialog>("panel.attach", [schema](QFileDialog& chooser) {
    auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    field->setText(schema);
    static_cast<QDialog&>(chooser).accept();
  });
  click("ai.attach", panel());
  ASSERT_TRUE(until([&] { return panel()->findChildren<QWidget*>(QStringLiteral("ai.file")).size() == 1; })) << why();
  auto* input = find<QPlainTextEdit>(*panel(), "ai.input");
  QTest::mouseClick(input->viewport(), Qt::LeftButton);
  QTest::keyClicks(input, QStringLiteral("What does this add?"));
  shot(QStringLiteral("assistant-attached"));
  chord(QKeySequence(Qt::Key_Return));
  ASSERT_TRUE(until([&] { return panel()->findChild<QWidget*>(QStringLiteral("ai.answer")) != nullptr; }, 30000)) << why();
  // The chip moved from the composer into the question's turn, without its remove button.
  auto* question = panel()->findChild<QWidget*>(QStringLiteral("ai.turn.user"));
  ASSERT_TRUE(question);
  EXPECT_EQ(question->findChildren<QWidget*>(QStringLiteral("ai.file")).size(), 1);
  EXPECT_EQ(question->findChild<QWidget*>(QStringLiteral("ai.file.remove")), nullptr);
  EXPECT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ai.file")).size(), 1);
  shot(QStringLiteral("assistant-attachment-sent"));

  // The provider read the file's text with the question.
  const auto seen = provider.seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.back().text.find("orders_attached"), std::string::npos);
  // The saved chat keeps the attachment with the question.
  ASSERT_TRUE(until([&] { return panel()->state()->chatId.has_value(); })) << why();
  const QString chat = *panel()->state()->chatId;
  const auto items = await(serverClient()->call(QStringLiteral("GET"), QStringLiteral("/ai/chats/") + KestrovaClient::segment(chat)))["items"];
  ASSERT_TRUE(items.is_array() && !items.empty());
  const auto attachments = items[0]["body"]["attachments"];
  ASSERT_EQ(attachments.size(), 1u) << items.dump();
  EXPECT_EQ(attachments[0].value("name", ""), "orders-schema.sql");
  EXPECT_EQ(attachments[0].value("kind", ""), "text");
}
