// Assistant jobs through the real server on a loopback port: jobs run against the provider
// double, replies come in pieces through long polls and are merged by the client's rule, and the
// limits, failures and parked polls behave.
#include "AiFixture.h"
#include "JsonDepth.h"

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace {

// Arrays nested `depth` deep around a number, as text: dumping a value that deep would itself
// overflow the stack.
std::string nested(int depth) { return std::string(std::size_t(depth), '[') + "1" + std::string(std::size_t(depth), ']'); }

} // namespace

class AiJobsTest : public AiFixture {};

TEST_F(AiJobsTest, ReplyArrivesInPiecesAndMergesWhole) {
  const std::vector<std::string> pieces{"주문 테이블을 ", "만들었습니다 😀", "𝄞 — ", "Orders 표", "."};
  auto script = ChatProviderDouble::streaming(pieces, 100);
  // One line split over two chunks, and two lines in one chunk.
  script.steps.insert(script.steps.begin(), {ChatProviderDouble::Step::chunk, R"({"message": {"con)"});
  script.steps.insert(script.steps.begin() + 1, {ChatProviderDouble::Step::chunk, "tent\":\"\"}}\n\n"});
  provider.script(script);

  const std::string job = startJob(owner, "주문 테이블을 만들어 줘");
  ASSERT_EQ(job.size(), 32u);
  const Followed f = follow(owner, job);
  expectWhole(f, pieces);
  ASSERT_TRUE(f.failure.ok());
  std::string whole;
  for (const auto& p : pieces) whole += p;
  EXPECT_TRUE(f.answer["chat"]["chatId"].is_string());
  EXPECT_EQ(f.answer["chat"]["userTurn"], 1);
  EXPECT_EQ(f.answer["chat"]["answerTurn"], 2);
  // The reply came in more than one piece, each report a beginning of the whole.
  int withText = 0;
  for (std::size_t i = 0; i < f.reports.size(); ++i) {
    EXPECT_EQ(f.reports[i], utf16(whole).substr(0, f.reports[i].size()));
    if (!f.reports[i].empty()) {
      ++withText;
      EXPECT_EQ(f.phases[i], "writing");
    } else {
      EXPECT_EQ(f.phases[i], "thinking");
    }
  }
  EXPECT_GE(withText, 2);

  // A count that ends inside the emoji's pair is answered from the pair's start.
  const std::size_t pairAt = utf16("주문 테이블을 만들었습니다 ").size();
  const Reply split = poll(owner, job, pairAt + 1, 0);
  ASSERT_TRUE(split.ok()) << split.code;
  EXPECT_EQ(split.data["replyFrom"], pairAt);
  EXPECT_EQ(split.data["reply"], "😀𝄞 — Orders 표.");
  EXPECT_EQ(split.data["status"], "done");
  EXPECT_EQ(split.data["chars"], kestrova::browse::decodeUtf8(whole).size());
  const Reply past = poll(owner, job, 10'000, 0);
  EXPECT_EQ(past.data["replyFrom"], utf16(whole).size());
  EXPECT_EQ(past.data["reply"], "");

  // The provider got the ask's messages and context, the configured model and the key.
  const auto seen = provider.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/api/chat");
  EXPECT_EQ(seen[0].host, provider.url().substr(7)); // 127.0.0.1:port
  EXPECT_EQ(seen[0].authorization, std::string("Bearer ") + providerKey);
  ASSERT_EQ(seen[0].body["messages"].size(), 2u);
  EXPECT_EQ(seen[0].body["messages"][0]["role"], "system");
  EXPECT_NE(seen[0].body["messages"][0]["content"].get<std::string>().find(ask("")["context"].dump()), std::string::npos);
  EXPECT_EQ(seen[0].body["messages"][1], ask("주문 테이블을 만들어 줘")["messages"][0]);
  EXPECT_EQ(seen[0].body["model"], "configured-model");
  EXPECT_EQ(seen[0].body["stream"], true);
}

TEST_F(AiJobsTest, WaitEndsWhenTextArrivesOrWhenItIsUp) {
  using Step = ChatProviderDouble::Step;
  provider.script({200,
                   {{Step::pause, {}, 200},
                    {Step::chunk, ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "가")},
                    {Step::hold},
                    {Step::chunk, ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "나") + ChatProviderDouble::end(ChatProviderDouble::Dialect::ollama, "m")}}});
  const std::string job = startJob(owner, "q");

  // Text arrives long before the wait is up, and the poll answers with it.
  const auto asked = Clock::now();
  const Reply first = poll(owner, job, 0, 20'000);
  ASSERT_TRUE(first.ok()) << first.code;
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(20));
  EXPECT_EQ(first.data["status"], "running");
  EXPECT_EQ(first.data["reply"], "가");
  EXPECT_EQ(first.data["phase"], "writing");

  // Nothing new: the poll answers when its wait is up, with nothing more.
  now += 2'500;
  const auto again = Clock::now();
  const Reply idle = poll(owner, job, 1, 400);
  ASSERT_TRUE(idle.ok()) << idle.code;
  EXPECT_GE(Clock::now() - again, std::chrono::milliseconds(400));
  EXPECT_EQ(idle.data["status"], "running");
  EXPECT_EQ(idle.data["replyFrom"], 1);
  EXPECT_EQ(idle.data["seconds"], 2);
  EXPECT_EQ(idle.data["reply"], "");

  // A poll already waiting hears of the end.
  auto waiting = std::async(std::launch::async, [&] { return poll(owner, job, 1, 20'000); });
  provider.release();
  const Reply last = waiting.get();
  ASSERT_TRUE(last.ok()) << last.code;
  EXPECT_EQ(last.data["reply"], "나");
  EXPECT_EQ(follow(owner, job).answer["reply"], "가나");
}

TEST_F(AiJobsTest, OnlyTheMemberWhoAskedMayPoll) {
  provider.script(ChatProviderDouble::streaming({"hi"}, 0));
  const std::string job = startJob(owner, "q");
  EXPECT_EQ(poll(other, job, 0, 0).code, "NOT_FOUND");
  EXPECT_EQ(poll(owner, "0123456789abcdef0123456789abcdef", 0, 0).code, "NOT_FOUND");
  for (const char* query : {"?have=-1", "?have=x", "?wait=-5", "?wait=1.5"}) {
    EXPECT_EQ(get(owner, "/ai/chat/jobs/" + job + query).code, "BAD_REQUEST") << query;
  }
  EXPECT_EQ(follow(owner, job).answer["reply"], "hi");
  EXPECT_EQ(poll(other, job, 0, 0).code, "NOT_FOUND");

  // The ask must be a JSON object with a conversation in it.
  struct Case {
    std::string body;
    const char* code;
  } cases[] = {
      {"[1]", "BAD_JSON"},
      {"{}", "BAD_REQUEST"},
      {R"({"messages": []})", "BAD_REQUEST"},
      {R"({"messages": [{"role": "user", "content": 3}]})", "BAD_REQUEST"},
      {R"({"messages": [{"role": "user", "content": "q", "attachments": {}}]})", "BAD_REQUEST"},
      {R"({"messages": [{"role": "user", "content": "q"}], "chat": {"chatId": 7}})", "BAD_REQUEST"},
      {R"({"messages": [{"role": "user", "content": "q"}], "providerId": 1})", "BAD_REQUEST"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(owner, http::verb::post, "/ai/chat/jobs", c.body).code, c.code) << c.body;
  }
}

TEST_F(AiJobsTest, RunningJobsAreBoundedAndFinishedOnesExpire) {
  options.aiJobs = 3;
  options.aiJobsPerMember = 2;
  options.aiReplyLimit = 8;
  restart();
  using Step = ChatProviderDouble::Step;
  provider.script([](const nlohmann::json& body) {
    const std::string question = body["messages"].back()["content"];
    if (question == "long") return ChatProviderDouble::streaming({"12345", "6789"}, 0);
    ChatProviderDouble::Script held{200, {{Step::hold}}};
    held.steps.push_back({Step::chunk, ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "ok") + ChatProviderDouble::end(ChatProviderDouble::Dialect::ollama, "m")});
    return held;
  });

  const std::string a = startJob(owner, "1");
  const std::string b = startJob(owner, "2");
  const Reply third = post(owner, "/ai/chat/jobs", ask("3"));
  EXPECT_EQ(third.status, 429);
  EXPECT_EQ(third.code, "AI_TOO_MANY_JOBS");
  const std::string c = startJob(other, "4");
  const Reply full = post(other, "/ai/chat/jobs", ask("5"));
  EXPECT_EQ(full.status, 429);
  EXPECT_EQ(full.code, "AI_BUSY");

  provider.release();
  for (const auto& [who, job] : {std::pair{&owner, a}, {&owner, b}, {&other, c}}) {
    EXPECT_EQ(follow(*who, job).answer["reply"], "ok");
  }

  // A reply past the limit ends its job.
  const Followed tooLong = follow(owner, startJob(owner, "long"));
  EXPECT_EQ(tooLong.failure.code, "AI_REPLY_TOO_LARGE");
  EXPECT_EQ(tooLong.failure.status, 502);

  // Finished jobs answer for a while, then are gone.
  EXPECT_TRUE(poll(owner, a, 0, 0).ok());
  now += options.aiKeepMs;
  EXPECT_EQ(poll(owner, a, 0, 0).code, "NOT_FOUND");
  EXPECT_EQ(poll(other, c, 0, 0).code, "NOT_FOUND");
}

TEST_F(AiJobsTest, DeeplyNestedAsksAreRefusedBeforeTheProvider) {
  provider.script(ChatProviderDouble::streaming({"ok"}, 0));
  const std::string question = R"({"messages":[{"role":"user","content":"q")";
  // The body itself is one level, so a value nested to the limit inside it passes the limit.
  const struct {
    const char* name;
    std::string body;
  } refused[] = {
      {"context", question + R"(}],"context":)" + nested(100'000) + "}"},
      {"attachments", question + R"(,"attachments":)" + nested(100'000) + "}]}"},
      {"context just past the limit", question + R"(}],"context":)" + nested(kestrova::kMaxJsonDepth) + "}"},
  };
  for (const auto& c : refused) {
    const Reply r = send(owner, http::verb::post, "/ai/chat/jobs", c.body);
    EXPECT_EQ(r.status, 400) << c.name;
    EXPECT_EQ(r.code, "BAD_JSON") << c.name;
  }
  EXPECT_TRUE(provider.seen().empty());

  // The server is still up, and an ask as deep as the limit allows reaches the provider whole.
  const std::string deepest = nested(kestrova::kMaxJsonDepth - 1);
  const Reply started = send(owner, http::verb::post, "/ai/chat/jobs", question + R"(}],"context":)" + deepest + "}");
  ASSERT_TRUE(started.ok()) << started.code;
  const Followed f = follow(owner, started.data["jobId"]);
  EXPECT_EQ(f.failure.code, "");
  EXPECT_EQ(f.reply, u"ok");
  ASSERT_EQ(provider.seen().size(), 1u);
  const std::string system = provider.seen()[0].body.at("messages").at(0).at("content");
  EXPECT_NE(system.find(deepest), std::string::npos);
}

TEST_F(AiJobsTest, FailingProviderEndsThePollsAtOnce) {
  options.aiTimeoutMs = 300;
  restart();
  using Step = ChatProviderDouble::Step;
  using Script = ChatProviderDouble::Script;
  const auto line = ChatProviderDouble::line;
  struct Case {
    const char* name;
    Script script;
    const char* code;
    const char* says;
  } cases[] = {
      {"error line",
       {200, {{Step::chunk, ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "부분")}, {Step::chunk, line({{"error", std::string("quota gone for ") + providerKey}})}}},
       "AI_PROVIDER_FAILED",
       "quota gone for ***"},
      {"refusal", {500, {{Step::chunk, R"({"error": {"message": "overloaded"}})"}}}, "AI_PROVIDER_FAILED", "overloaded"},
      {"broken off", {200, {{Step::chunk, ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "a")}, {Step::cut}}}, "AI_PROVIDER_FAILED", "broke off"},
      {"not json", {200, {{Step::chunk, "hello\n"}}}, "AI_PROVIDER_FAILED", "not JSON"},
      {"redirect, not followed", {302, {}}, "AI_PROVIDER_FAILED", "HTTP 302"},
      {"too slow", {200, {{Step::pause, {}, 3000}, {Step::chunk, ChatProviderDouble::end(ChatProviderDouble::Dialect::ollama, "m")}}}, "AI_TIMEOUT", ""},
  };
  for (const Case& c : cases) {
    provider.script(c.script);
    const Followed f = follow(owner, startJob(owner, "q"));
    EXPECT_EQ(f.failure.code, c.code) << c.name;
    const std::string message = nlohmann::json::parse(f.failure.body)["error"]["message"];
    EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(message.find(providerKey), std::string::npos) << c.name;
  }

  // A provider that cannot be reached.
  {
    asio::io_context ioc;
    asio::ip::tcp::acceptor closed(ioc, {asio::ip::make_address("127.0.0.1"), 0});
    options.aiUrl = "http://127.0.0.1:" + std::to_string(closed.local_endpoint().port()) + "/";
  }
  restart();
  const Followed unreachable = follow(owner, startJob(owner, "q"));
  EXPECT_EQ(unreachable.failure.code, "AI_PROVIDER_FAILED");
  EXPECT_EQ(unreachable.failure.status, 502);

  // And a server without a provider grants none: the job is refused.
  options.aiUrl.clear();
  restart();
  const Reply none = post(owner, "/ai/chat/jobs", ask("q"));
  EXPECT_EQ(none.status, 403);
  EXPECT_EQ(none.code, "FORBIDDEN");
}

TEST_F(AiJobsTest, WaitingPollsHoldNoNetworkThread) {
  options.threads = 1;
  restart();
  using Step = ChatProviderDouble::Step;
  provider.script({200, {{Step::hold}, {Step::chunk, ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "x") + ChatProviderDouble::end(ChatProviderDouble::Dialect::ollama, "m")}}});
  const std::string job = startJob(owner, "q");

  std::vector<std::future<Reply>> polls;
  for (int i = 0; i < 4; ++i) polls.push_back(std::async(std::launch::async, [&] { return poll(owner, job, 0, 20'000); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The one network thread still answers while four polls wait.
  const Reply me = get(owner, "/auth/me");
  EXPECT_TRUE(me.ok()) << me.code;
  for (auto& p : polls) EXPECT_EQ(p.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  provider.release();
  for (auto& p : polls) {
    const Reply r = p.get();
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.data["reply"], "x");
  }

  // A poll waiting when the server stops gets its answer rather than a dropped connection.
  provider.hold();
  provider.script({200, {{Step::hold}}});
  const std::string held = startJob(owner, "q");
  auto waiting = std::async(std::launch::async, [&] { return poll(owner, held, 0, 20'000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  halt();
  const Reply r = waiting.get();
  ASSERT_TRUE(r.ok()) << r.code;
  EXPECT_EQ(r.data["status"], "running");
  // And the App goes down without waiting for the provider that still holds the job.
  app.reset();
}
