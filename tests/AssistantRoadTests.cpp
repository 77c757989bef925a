// The assistant's road with the real server and the real client: a chat job runs against a
// provider on loopback that streams its reply in pieces, and the client follows it by long polling.
#include "EndToEnd.h"

#include "ChatProviderDouble.h"
#include "GatewayProxy.h"

#include <atomic>

namespace {

class AssistantRoad : public EndToEnd {
protected:
  QStringList extraOptions() const override {
    return {QStringLiteral("--ai-url"), QString::fromStdString(provider.url()), QStringLiteral("--ai-model"),
            QStringLiteral("fallback-model")};
  }

  static nlohmann::json ask(const std::string& question) {
    return {{"providerId", "default"},
            {"messages", {{{"role", "user"}, {"content", question}}}},
            {"context", {{"diagram", "쇼핑몰"}}},
            {"chat", nullptr}};
  }

  ChatProviderDouble provider;
};

} // namespace

TEST_F(AssistantRoad, ReplyArrivesInPiecesAndMergesExactly) {
  const auto admin = signUpAdmin();
  // Korean, a character outside the Basic Multilingual Plane and an emoji, in pieces with pauses.
  const std::vector<std::string> pieces = {"주문 테이블에 ", "𝄞 열을 ", "두 개 더하면 됩니다 🙂", "."};
  provider.script(ChatProviderDouble::streaming(pieces, 250, "double-7"));
  std::string whole;
  for (const std::string& p : pieces) whole += p;

  std::vector<KestrovaClient::AiProgress> reports;
  const nlohmann::json answer = await(admin->aiChat(ask("열을 어떻게 더하나요?"), [&](KestrovaClient::AiProgress p) -> QCoro::Task<void> {
    reports.push_back(std::move(p));
    co_return;
  }));

  EXPECT_EQ(answer.at("reply"), whole);
  EXPECT_EQ(answer.at("model"), "double-7");
  // Each report holds a beginning of the reply; once text is there the model is writing.
  ASSERT_GE(reports.size(), 2u) << "pieces 250 ms apart come back in more than one poll";
  for (const auto& r : reports) {
    EXPECT_TRUE(QString::fromStdString(whole).startsWith(r.reply)) << r.reply.toStdString();
    if (!r.reply.isEmpty()) EXPECT_TRUE(r.writing);
    EXPECT_EQ(r.chars, r.reply.toStdU32String().size());
  }
  // What the provider was sent is the member's ask.
  const auto seen = provider.seen();
  ASSERT_EQ(seen.size(), 1u);
  // After the server's system prompt.
  EXPECT_EQ(seen[0].body.at("messages").at(1).at("content"), "열을 어떻게 더하나요?");
}

TEST_F(AssistantRoad, FailingProviderEndsTheCallAtOnceWithItsCode) {
  const auto admin = signUpAdmin();
  ChatProviderDouble::Script broken;
  broken.steps.push_back({ChatProviderDouble::Step::chunk, ChatProviderDouble::line({{"error", "quota exceeded"}})});
  provider.script(broken);
  const QString code = codeOf([&] {
    await(admin->aiChat(ask("안녕"), [](KestrovaClient::AiProgress) -> QCoro::Task<void> { co_return; }));
  });
  EXPECT_EQ(code, QStringLiteral("AI_PROVIDER_FAILED"));
}

TEST_F(AssistantRoad, AnotherMemberCannotFollowTheJob) {
  const auto admin = signUpAdmin();
  provider.script(ChatProviderDouble::streaming({"a", "b"}, 50));
  const nlohmann::json made = await(admin->call(QStringLiteral("POST"), QStringLiteral("/ai/chat/jobs"), ask("x")));
  const QString jobId = QString::fromStdString(made.at("jobId").get<std::string>());
  const auto other = signUpMember(*admin, QStringLiteral("other@example.com"), QStringLiteral("다른 사람"));
  const QString path = QStringLiteral("/ai/chat/jobs/") + KestrovaClient::segment(jobId) + QStringLiteral("?have=0&wait=0");
  EXPECT_EQ(codeOf([&] { await(other->call(QStringLiteral("GET"), path)); }), QStringLiteral("NOT_FOUND"));
  EXPECT_EQ(codeOf([&] { await(admin->call(QStringLiteral("GET"), path)); }), QString());
}

TEST_F(AssistantRoad, PollsMeetingAGatewaysPlain502AreSentAgain) {
  const auto admin = signUpAdmin();
  provider.script(ChatProviderDouble::streaming({"하나 ", "둘"}, 100));
  std::atomic<int> polls{0};
  // The first two polls of the job meet a gateway that cannot reach the server.
  GatewayProxy gateway(server->port(), [&](const GatewayProxy::Request& req) {
    const bool poll = req.method() == boost::beast::http::verb::get &&
                      std::string_view(req.target().data(), req.target().size()).starts_with("/api/v1/ai/chat/jobs/");
    return poll && polls++ < 2;
  });
  Session through = admin->session();
  through.server = QStringLiteral("http://127.0.0.1:%1").arg(gateway.port());
  const KestrovaClient client(through, &network);
  const nlohmann::json answer = await(client.aiChat(ask("둘까지 세어 주세요"), {}, {}, std::chrono::milliseconds(20)));
  EXPECT_EQ(answer.at("reply"), "하나 둘");
  EXPECT_EQ(gateway.failed(), 2);
}
