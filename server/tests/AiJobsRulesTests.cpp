// The plain rules under assistant jobs: reply text counted in UTF-16, provider addresses, safe
// provider messages and the options that set the jobs up.
#include "HttpChatProvider.h"
#include "Options.h"
#include "ReplyText.h"

#include <gtest/gtest.h>

using namespace server;

TEST(ReplyText, CountsUtf16UnitsAndNeverStartsInsideAPair) {
  ReplyText text;
  text.append("a😀");
  text.append("가𝄞");
  // a, a pair, one unit, a pair.
  EXPECT_EQ(text.size(), 6u);
  EXPECT_EQ(text.chars(), 4u);
  struct Case {
    std::size_t have;
    std::size_t from;
    const char* tail;
  } cases[] = {
      {0, 0, "a😀가𝄞"}, {1, 1, "😀가𝄞"}, {2, 1, "😀가𝄞"}, {3, 3, "가𝄞"},
      {5, 4, "𝄞"},      {6, 6, ""},         {99, 6, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text.startFor(c.have), c.from) << c.have;
    EXPECT_EQ(text.utf8From(text.startFor(c.have)), c.tail) << c.have;
  }
  // Broken UTF-8 becomes U+FFFD; a piece past the limit is refused whole.
  ReplyText broken;
  EXPECT_TRUE(broken.append("x\xff"));
  EXPECT_EQ(broken.utf8From(0), "x\xEF\xBF\xBD");
  EXPECT_FALSE(broken.append("😀", 3));
  EXPECT_EQ(broken.size(), 2u);
  EXPECT_TRUE(broken.append("😀", 4));
}

TEST(ProviderUrl, PlainHttpOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* port;
    const char* target;
  } cases[] = {
      {"http://127.0.0.1:8080/v1/chat?x=1", true, "127.0.0.1", "8080", "/v1/chat?x=1"},
      {"http://localhost", true, "localhost", "80", "/"},
      {"HTTP://[::1]:9/", true, "::1", "9", "/"},
      {"https://models.example.com/api", true, "models.example.com", "443", "/api"},
      {"http://example.com/v1", false},
      {"http://10.0.0.1/v1", false},
      {"http://user:secret@127.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"127.0.0.1:80", false},
      {"http://127.0.0.1:99999/", false},
      {"https://", false},
  };
  for (const Case& c : cases) {
    const auto url = parseProviderUrl(c.url);
    ASSERT_EQ(url.has_value(), c.ok) << c.url;
    if (!url) continue;
    EXPECT_EQ(url->host, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
    EXPECT_EQ(url->target, c.target) << c.url;
  }
}

TEST(ProviderUrl, MessagesAreMadeSafe) {
  EXPECT_EQ(safeProviderMessage("bad key sk-123 (sk-123)", "sk-123", "x"), "bad key *** (***)");
  EXPECT_EQ(safeProviderMessage("two\nlines\x1b[0m", "", "x"), "two lines [0m");
  EXPECT_EQ(safeProviderMessage("  ", "", "fallback"), "fallback");
  EXPECT_LE(safeProviderMessage(std::string(5000, 'a'), "", "x").size(), 300u + 3);
}

TEST(ProviderUrl, AssistantOptions) {
  const std::vector<std::string> base{"--data", "/tmp/d", "--listen", "127.0.0.1:0"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return parseOptions(args);
  };
  const Options o = with({"--ai-url", "http://127.0.0.1:7000/chat", "--ai-key-file", "/tmp/k", "--ai-model", "m",
                          "--ai-jobs", "3", "--ai-jobs-per-member", "1", "--ai-keep", "60", "--ai-reply-limit", "500",
                          "--ai-timeout", "30"});
  EXPECT_EQ(o.aiUrl, "http://127.0.0.1:7000/chat");
  EXPECT_EQ(o.aiKeyFile, std::filesystem::path("/tmp/k"));
  EXPECT_EQ(o.aiModel, "m");
  EXPECT_EQ(o.aiJobs, 3);
  EXPECT_EQ(o.aiJobsPerMember, 1);
  EXPECT_EQ(o.aiKeepMs, 60'000);
  EXPECT_EQ(o.aiReplyLimit, 500u);
  EXPECT_EQ(o.aiTimeoutMs, 30'000);
  EXPECT_THROW(with({"--ai-url", "http://example.com/chat"}), UsageError);
  EXPECT_THROW(with({"--ai-jobs", "0"}), UsageError);
}
