// The plain rules under assistant jobs: reply text counted in UTF-16, provider addresses, safe
// provider messages and the options that set the jobs up.
#include "AiPrompt.h"
#include "HttpChatProvider.h"
#include "ProviderAddress.h"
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
  const Options f = with({"--ai-allow-host", "10.1.2.3", "--ai-allow-host", "gpu.office", "--ai-federation-issuer", "https://i",
                          "--ai-federation-audience", "aud", "--ai-federation-token-url", "https://t/token"});
  EXPECT_EQ(f.aiAllowHosts, (std::vector<std::string>{"10.1.2.3", "gpu.office"}));
  EXPECT_EQ(f.aiFederationTokenUrl, "https://t/token");
  EXPECT_THROW(with({"--ai-federation-token-url", "http://t/token"}), UsageError);
}

TEST(ProviderAddress, InnerAddressesAreRefusedUnlessTheHostIsAllowed) {
  struct Case {
    const char* address;
    bool inner;
  } cases[] = {
      {"8.8.8.8", false},       {"10.0.0.1", true},        {"172.16.0.1", true},      {"172.32.0.1", false},
      {"192.168.1.1", true},    {"127.0.0.1", true},       {"169.254.169.254", true}, {"100.64.0.1", true},
      {"0.0.0.0", true},        {"224.0.0.1", true},       {"255.255.255.255", true}, {"::1", true},
      {"::", true},             {"fe80::1", true},         {"fd00:ec2::254", true},   {"::ffff:10.0.0.1", true},
      {"::ffff:8.8.8.8", false}, {"64:ff9b::a00:1", true}, {"2606:4700::1", false},   {"2002:a00:1::", true},
      {"::ffff:0:10.0.0.1", true}, {"::ffff:0:127.0.0.1", true}, {"::ffff:0:8.8.8.8", false},
      {"64:ff9b:1::a00:1", true}, {"64:ff9b:1:ffff::808:808", true},
  };
  for (const Case& c : cases) EXPECT_EQ(innerAddress(boost::asio::ip::make_address(c.address)), c.inner) << c.address;
  const AddressRule rule = AddressRule::outward({"gpu.office", "10.1.2.3"});
  EXPECT_TRUE(rule.permits("GPU.office", boost::asio::ip::make_address("10.9.9.9")));
  EXPECT_FALSE(rule.permits("models.example.com", boost::asio::ip::make_address("10.9.9.9")));
  EXPECT_FALSE(rule.refusesOutright("10.1.2.3"));
  for (const char* host : {"10.1.2.4", "localhost", "db.localhost", "metadata", "printer.local", "x.internal"}) {
    EXPECT_TRUE(rule.refusesOutright(host)) << host;
  }
  EXPECT_FALSE(rule.refusesOutright("models.example.com"));
  EXPECT_FALSE(AddressRule::open().refusesOutright("127.0.0.1"));
}

TEST(ProviderDialect, FollowsTheAddress) {
  struct Case {
    const char* url;
    bool federated;
    Dialect dialect;
  } cases[] = {
      {"https://api.vendor.com", false, Dialect::messages},   {"https://API.Vendor.com/", false, Dialect::messages},
      {"https://eu.api.vendor.com", false, Dialect::messages}, {"https://notvendor.com", false, Dialect::ollama},
      {"https://models.example.com/v1", false, Dialect::openAi}, {"https://models.example.com/v1/", false, Dialect::openAi},
      {"https://models.example.com/v10", false, Dialect::ollama}, {"http://127.0.0.1:11434", false, Dialect::ollama},
      {"https://models.example.com", true, Dialect::messages},
  };
  for (const Case& c : cases) EXPECT_EQ(dialectOf(c.url, c.federated, "vendor.com"), c.dialect) << c.url;
}

TEST(AiPrompt, TheProposalBlockIsTakenOutAndOnlyAllowedOperationsKept) {
  struct Case {
    const char* name;
    std::string reply;
    std::string rest;
    std::string ddl;
    std::size_t kept;
    int dropped;
  } cases[] = {
      {"no block", "그냥 답입니다.", "그냥 답입니다.", "", 0, 0},
      {"operations", "표를 더합니다.\n\n```json\n{\"operations\": [{\"op\": \"addTable\", \"args\": [\"d\"]}, "
                     "{\"op\": \"deleteDiagram\", \"args\": [\"d\"]}, {\"op\": \"deleteModel\"}, 7, {\"op\": \"addColumn\", \"args\": 1}]}\n```\n끝.",
       "표를 더합니다.\n\n끝.", "", 1, 4},
      {"sql", "DDL:\n```sql\nCREATE TABLE t (id int);\n```", "DDL:", "CREATE TABLE t (id int);", 0, 0},
      {"json ddl wins over sql", "```json\n{\"ddl\": \"A\"}\n```\n```sql\nB\n```", "```sql\nB\n```", "A", 0, 0},
      {"other json stays", "예시:\n```json\n{\"a\": 1}\n```", "예시:\n```json\n{\"a\": 1}\n```", "", 0, 0},
      {"unclosed block stays", "```json\n{\"operations\": []}", "```json\n{\"operations\": []}", "", 0, 0},
      {"longer fence", "````json\n{\"operations\": [{\"op\": \"renameNode\", \"args\": [\"x\", \"```\"]}]}\n````", "", "", 1, 0},
  };
  for (Case& c : cases) {
    std::string reply = c.reply;
    const Proposal p = takeProposal(reply);
    EXPECT_EQ(reply, c.rest) << c.name;
    EXPECT_EQ(p.ddl, c.ddl) << c.name;
    EXPECT_EQ(p.operations.size(), c.kept) << c.name;
    EXPECT_EQ(p.dropped, c.dropped) << c.name;
  }
}
