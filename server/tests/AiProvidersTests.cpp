// The assistant's providers, dialects, saved chats and federation through the real server on a
// loopback port: members' own providers beside the shared one, each dialect's stream read exactly
// from the provider double, exchanges saved in chats, and federated jobs trading a signed
// identity token at a token double before calling the Messages double.
#include "AiFixture.h"

#include "KestrovaWire/Base64.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <fstream>
#include <iterator>

namespace {

using Dialect = ChatProviderDouble::Dialect;
using Step = ChatProviderDouble::Step;

constexpr const char* ownKey = "sk-own-key-0987654321";

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A whole stream cut into chunks of `size` bytes, so lines and UTF-8 sequences break across them.
ChatProviderDouble::Script inPieces(const std::string& stream, std::size_t size) {
  ChatProviderDouble::Script s;
  for (std::size_t at = 0; at < stream.size(); at += size) {
    s.steps.push_back({Step::pause, {}, 1});
    s.steps.push_back({Step::chunk, stream.substr(at, size)});
  }
  return s;
}

std::string unbase64url(std::string text) {
  for (char& c : text) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  while (text.size() % 4) text += '=';
  return Wire::unbase64(text).value_or("");
}

// Checks an ES256 JWT against one key of a JWKS as any JOSE library would: the P-256 point from
// its x and y, the signature's r and s as DER, ECDSA with SHA-256 over "header.claims".
bool verifiedBy(const std::string& jwt, const nlohmann::json& jwk) {
  const std::size_t dot1 = jwt.find('.'), dot2 = jwt.rfind('.');
  if (dot1 == std::string::npos || dot2 == dot1) return false;
  const std::string point = "\x04" + unbase64url(jwk.at("x")) + unbase64url(jwk.at("y"));
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
  OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* key = nullptr;
  EVP_PKEY_fromdata_init(ctx);
  EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
  const std::string raw = unbase64url(jwt.substr(dot2 + 1));
  bool ok = false;
  if (key && raw.size() == 64) {
    ECDSA_SIG* sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data() + 32), 32, nullptr));
    unsigned char* der = nullptr;
    const int derSize = i2d_ECDSA_SIG(sig, &der);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    const std::string input = jwt.substr(0, dot2);
    ok = EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1 &&
         EVP_DigestVerify(md, der, std::size_t(derSize), reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(md);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
  }
  EVP_PKEY_free(key);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  return ok;
}

std::map<std::string, std::string> formOf(const std::string& body) {
  std::map<std::string, std::string> form;
  std::size_t at = 0;
  while (at <= body.size()) {
    const std::size_t amp = std::min(body.find('&', at), body.size());
    const std::string pair = body.substr(at, amp - at);
    const std::size_t eq = pair.find('=');
    form[pair.substr(0, eq)] = Wire::percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1)).value_or("?");
    at = amp + 1;
  }
  return form;
}

nlohmann::json own(const std::string& name, const std::string& baseUrl) {
  return {{"name", name}, {"baseUrl", baseUrl}, {"model", "m-1"}, {"enabled", true}, {"federation", nullptr}, {"apiKey", ownKey}};
}

} // namespace

class AiProviders : public AiFixture {
public:
  AiProviders() {
    options.aiAllowHosts = {"127.0.0.1", "localhost"};
    // The vendor's domain is "localhost" here, so a provider on it speaks the Messages API.
    options.aiVendorUrl = "http://localhost:" + provider.url().substr(provider.url().rfind(':') + 1);
    options.aiFederationIssuer = "https://kestrova.example.com";
    options.aiFederationAudience = "https://vendor.example.com/federation";
    options.aiFederationTokenUrl = provider.url() + "/oauth/token";
    restart();
  }

  std::string addOwn(const Caller& who, const nlohmann::json& body) {
    const Reply r = post(who, "/ai/providers", body);
    EXPECT_TRUE(r.ok()) << r.code << " " << body.dump();
    return r.data.value("providerId", "");
  }

  Reply put(const Caller& who, const std::string& target, const nlohmann::json& body) {
    return send(who, http::verb::put, target, body.dump());
  }
  Reply del(const Caller& who, const std::string& target) { return send(who, http::verb::delete_, target); }

  // Starts a job on `body` and follows it.
  Followed run(const Caller& who, const nlohmann::json& body) {
    const Reply r = post(who, "/ai/chat/jobs", body);
    if (!r.ok()) {
      Followed f;
      f.failure = r;
      return f;
    }
    return follow(who, r.data["jobId"]);
  }

  static nlohmann::json askWith(const std::string& providerId, const std::string& question,
                                nlohmann::json chat = {{"chatId", nullptr}, {"projectKey", "shop"}, {"diagramId", "d1"}}) {
    nlohmann::json a = ask(question);
    a["providerId"] = providerId;
    a["chat"] = std::move(chat);
    return a;
  }

  static std::string message(const Reply& r) {
    const auto body = nlohmann::json::parse(r.body, nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].value("message", "") : "";
  }
};

TEST_F(AiProviders, EachDialectStreamsExactlyAndSendsPicturesInItsForm) {
  const std::string port = provider.url().substr(provider.url().rfind(':') + 1);
  struct Case {
    Dialect dialect;
    std::string baseUrl;
    std::string target;
  } cases[] = {
      {Dialect::messages, "http://localhost:" + port, "/v1/messages"},
      {Dialect::openAi, provider.url() + "/v1", "/v1/chat/completions"},
      {Dialect::ollama, provider.url() + "/", "/api/chat"},
  };
  const nlohmann::json picture = {{"name", "a.png"}, {"kind", "image"}, {"mime", "image/png"}, {"data", "iVBORw0KGgo="}, {"size", 8}};
  const nlohmann::json text = {{"name", "schema.sql"}, {"kind", "text"}, {"text", "CREATE TABLE t (id int); -- ```"}, {"size", 31}};
  const std::string whole = "주문 테이블 😀 — 𝄞\n둘째 줄 ✓";
  for (const Case& c : cases) {
    const int d = int(c.dialect);
    const std::string id = addOwn(owner, own("dialect " + std::to_string(d), c.baseUrl));
    // Korean and emoji, cut every 5 bytes: mid-line and mid-UTF-8.
    provider.script(inPieces(ChatProviderDouble::start(c.dialect, "double-9") + ChatProviderDouble::piece(c.dialect, "주문 테이블 😀 — ") +
                                 ChatProviderDouble::piece(c.dialect, "𝄞\n둘째 줄 ✓") + ChatProviderDouble::end(c.dialect, "double-9"),
                             5));
    nlohmann::json body = askWith(id, "그림과 스키마를 봐 줘");
    body["messages"][0]["attachments"] = {picture, text};
    const auto before = provider.seen().size();
    const Followed f = run(owner, body);
    ASSERT_TRUE(f.failure.ok()) << d << " " << f.failure.code << " " << message(f.failure);
    EXPECT_EQ(f.reply, utf16(whole)) << d;
    EXPECT_EQ(f.answer["reply"], whole) << d;
    EXPECT_EQ(f.answer["model"], "double-9") << d;

    const auto seen = provider.seen();
    ASSERT_EQ(seen.size(), before + 1) << d;
    const ChatProviderDouble::Seen& s = seen.back();
    EXPECT_EQ(s.target, c.target) << d;
    EXPECT_EQ(s.body["model"], "m-1") << d;
    EXPECT_EQ(s.body["stream"], true) << d;
    const nlohmann::json& question = s.body["messages"].back();
    std::string asked;
    if (c.dialect == Dialect::messages) {
      EXPECT_EQ(s.headers.at("x-api-key"), ownKey);
      EXPECT_EQ(s.headers.count("authorization"), 0u);
      EXPECT_EQ(s.headers.at("anthropic-version"), "2023-06-01");
      EXPECT_NE(s.body["system"].get<std::string>().find("operations"), std::string::npos);
      EXPECT_EQ(question["content"][0],
                (nlohmann::json{{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", "iVBORw0KGgo="}}}}));
      asked = question["content"][1]["text"];
    } else if (c.dialect == Dialect::openAi) {
      EXPECT_EQ(s.authorization, std::string("Bearer ") + ownKey);
      EXPECT_EQ(s.body["messages"][0]["role"], "system");
      EXPECT_EQ(question["content"][1], (nlohmann::json{{"type", "image_url"}, {"image_url", {{"url", "data:image/png;base64,iVBORw0KGgo="}}}}));
      asked = question["content"][0]["text"];
    } else {
      EXPECT_EQ(s.authorization, std::string("Bearer ") + ownKey);
      EXPECT_EQ(question["images"], nlohmann::json::array({"iVBORw0KGgo="}));
      asked = question["content"];
    }
    // The text file follows the question as a block named by the file, fenced past its backticks.
    EXPECT_EQ(asked, "그림과 스키마를 봐 줘\n\n````schema.sql\nCREATE TABLE t (id int); -- ```\n````") << d;
  }
}

TEST_F(AiProviders, BrokenStreamsFailWithTheKeyBlanked) {
  const std::string port = provider.url().substr(provider.url().rfind(':') + 1);
  const std::pair<Dialect, std::string> dialects[] = {
      {Dialect::messages, "http://localhost:" + port}, {Dialect::openAi, provider.url() + "/v1"}, {Dialect::ollama, provider.url()}};
  for (const auto& [dialect, base] : dialects) {
    const std::string id = addOwn(owner, own("broken " + std::to_string(int(dialect)), base));
    const std::string begin = ChatProviderDouble::start(dialect, "m") + ChatProviderDouble::piece(dialect, "부분");
    const std::string malformed = dialect == Dialect::ollama ? "{\"message\": \n" : "data: {\"choices\": [\n\n";
    struct Case {
      const char* name;
      std::string stream;
      const char* says;
    } cases[] = {
        {"error mid-stream", begin + ChatProviderDouble::error(dialect, std::string("quota gone for ") + ownKey), "quota gone for ***"},
        {"no end marker", begin, "broke off"},
        {"malformed line", begin + malformed, "not JSON"},
    };
    for (const Case& c : cases) {
      provider.script(inPieces(c.stream, 7));
      const Followed f = run(owner, askWith(id, "q"));
      EXPECT_EQ(f.failure.code, "AI_PROVIDER_FAILED") << int(dialect) << " " << c.name;
      const std::string said = message(f.failure);
      EXPECT_NE(said.find(c.says), std::string::npos) << int(dialect) << " " << c.name << ": " << said;
      EXPECT_EQ(said.find(ownKey), std::string::npos);
    }
  }
  // The server lives on and answers; an ask without a provider goes to the first one offered.
  provider.script(ChatProviderDouble::streaming({"ok"}, 0));
  EXPECT_EQ(run(owner, askWith("default", "q")).answer["reply"], "ok");
  EXPECT_EQ(run(owner, askWith("", "q")).answer["reply"], "ok");
  EXPECT_EQ(provider.seen().back().target, "/api/chat");
}

TEST_F(AiProviders, ProvidersAreGrantedThenOwnAndKeysNeverShow) {
  const std::string mine = addOwn(owner, own("내 Ollama", "https://models.example.com/ollama"));
  const Reply list = get(owner, "/ai/providers");
  ASSERT_TRUE(list.ok()) << list.code;
  ASSERT_EQ(list.data["granted"].size(), 1u);
  EXPECT_EQ(list.data["granted"][0], (nlohmann::json{{"providerId", "default"}, {"name", "서버 AI"}, {"model", "configured-model"}}));
  ASSERT_EQ(list.data["mine"].size(), 1u);
  EXPECT_EQ(list.data["mine"][0], (nlohmann::json{{"providerId", mine},
                                                  {"name", "내 Ollama"},
                                                  {"baseUrl", "https://models.example.com/ollama"},
                                                  {"model", "m-1"},
                                                  {"enabled", true},
                                                  {"hasKey", true},
                                                  {"federation", nullptr}}));
  EXPECT_EQ(list.body.find(ownKey), std::string::npos);
  EXPECT_EQ(list.body.find(providerKey), std::string::npos);
  // The other member sees the shared one only.
  const Reply others = get(other, "/ai/providers");
  EXPECT_EQ(others.data["granted"].size(), 1u);
  EXPECT_TRUE(others.data["mine"].empty());

  // Absent apiKey keeps the key, null removes it; another member's id is as good as absent.
  nlohmann::json change = own("새 이름", "https://models.example.com/v1");
  change.erase("apiKey");
  EXPECT_TRUE(put(owner, "/ai/providers/" + mine, change).ok());
  EXPECT_EQ(get(owner, "/ai/providers").data["mine"][0]["hasKey"], true);
  EXPECT_EQ(get(owner, "/ai/providers").data["mine"][0]["name"], "새 이름");
  EXPECT_EQ(put(other, "/ai/providers/" + mine, change).code, "NOT_FOUND");
  EXPECT_EQ(del(other, "/ai/providers/" + mine).code, "NOT_FOUND");
  EXPECT_EQ(put(owner, "/ai/providers/default", change).code, "NOT_FOUND");
  EXPECT_EQ(del(owner, "/ai/providers/default").code, "NOT_FOUND");
  // The other member cannot run a job on it either.
  const Reply refused = post(other, "/ai/chat/jobs", askWith(mine, "q"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.code, "FORBIDDEN");

  // Nor the owner, once it is not in use.
  nlohmann::json off = own("꺼 둠", "https://models.example.com");
  off["enabled"] = false;
  const std::string disabled = addOwn(owner, off);
  // Listed in the order made.
  EXPECT_EQ(get(owner, "/ai/providers").data["mine"][1]["providerId"], disabled);
  EXPECT_EQ(get(owner, "/ai/providers").data["mine"][1]["enabled"], false);
  EXPECT_EQ(post(owner, "/ai/chat/jobs", askWith(disabled, "q")).code, "FORBIDDEN");
  EXPECT_TRUE(del(owner, "/ai/providers/" + disabled).ok());

  // Neither the database nor its log holds the key in clear.
  halt();
  app.reset();
  for (const char* name : {"kestrova.sqlite3", "kestrova.sqlite3-wal"}) {
    const std::string bytes = fileText(dir / name);
    EXPECT_EQ(bytes.find(ownKey), std::string::npos) << name;
    EXPECT_EQ(bytes.find(providerKey), std::string::npos) << name;
  }
  restart();
  change["apiKey"] = nullptr;
  EXPECT_TRUE(put(owner, "/ai/providers/" + mine, change).ok());
  EXPECT_EQ(get(owner, "/ai/providers").data["mine"][0]["hasKey"], false);
  EXPECT_TRUE(del(owner, "/ai/providers/" + mine).ok());
  EXPECT_TRUE(get(owner, "/ai/providers").data["mine"].empty());
}

TEST_F(AiProviders, BadInputAndInnerAddressesAreRefused) {
  const auto with = [](const char* key, nlohmann::json value) {
    nlohmann::json body = own("n", "https://models.example.com");
    body[key] = std::move(value);
    return body;
  };
  struct Case {
    nlohmann::json body;
    const char* code;
  } cases[] = {
      {with("name", std::string(101, 'x')), "AI_PROVIDER_INVALID"},
      {with("name", "   "), "AI_PROVIDER_INVALID"},
      {with("model", std::string(201, 'm')), "AI_PROVIDER_INVALID"},
      {with("apiKey", std::string(4097, 'k')), "AI_PROVIDER_INVALID"},
      {with("apiKey", "sk-1\r\nX-Other: 1"), "AI_PROVIDER_INVALID"},
      {with("baseUrl", "https://models.example.com/" + std::string(2030, 'p')), "AI_PROVIDER_INVALID"},
      {with("federation", {{"organizationId", "o"}, {"serviceAccountId", ""}, {"federationRuleId", "r"}}), "AI_PROVIDER_INVALID"},
      {with("baseUrl", "https://10.0.0.1/v1"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://169.254.169.254"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://[::ffff:192.168.1.2]"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://[::ffff:0:a9fe:a9fe]"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://[64:ff9b:1::a00:1]"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://[fd00:ec2::254]"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://metadata.internal"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "http://models.example.com"), "AI_ADDRESS_REFUSED"},
      {with("baseUrl", "https://user@models.example.com"), "AI_ADDRESS_REFUSED"},
  };
  for (const Case& c : cases) {
    const Reply r = post(owner, "/ai/providers", c.body);
    EXPECT_EQ(r.code, c.code) << c.body.dump().substr(0, 200);
    EXPECT_EQ(r.status, 400);
  }
  EXPECT_TRUE(get(owner, "/ai/providers").data["mine"].empty());
  // Twenty of one's own at most.
  for (int i = 0; i < 20; ++i) addOwn(owner, own("p" + std::to_string(i), "https://models.example.com"));
  EXPECT_EQ(post(owner, "/ai/providers", own("one more", "https://models.example.com")).code, "AI_PROVIDERS_TOO_MANY");
  EXPECT_TRUE(post(other, "/ai/providers", own("theirs", "https://models.example.com")).ok());

  // Loopback is refused unless the operator allows the host; then it works.
  options.aiAllowHosts.clear();
  restart();
  EXPECT_EQ(post(other, "/ai/providers", own("local", provider.url())).code, "AI_ADDRESS_REFUSED");
  options.aiAllowHosts = {"127.0.0.1"};
  restart();
  const std::string local = addOwn(other, own("local", provider.url()));
  provider.script(ChatProviderDouble::streaming({"안녕"}, 0));
  EXPECT_EQ(run(other, askWith(local, "q")).answer["reply"], "안녕");
  // Allowed at saving, refused later: the job checks again at connecting.
  options.aiAllowHosts.clear();
  restart();
  const Followed late = run(other, askWith(local, "q"));
  EXPECT_EQ(late.failure.code, "AI_PROVIDER_FAILED");
  EXPECT_NE(message(late.failure).find("permitted"), std::string::npos) << message(late.failure);
}

TEST_F(AiProviders, ChatsKeepTheExchangesOfTheirMemberAlone) {
  const auto withOps = [](const std::string& text) {
    return ChatProviderDouble::streaming(
        {text + "\n\n```json\n{\"operations\": [{\"op\": \"addTable\", \"args\": [\"d1\", \"주문\"]}, "
                "{\"op\": \"deleteDiagram\", \"args\": [\"d1\"]}, {\"op\": \"noSuchOp\", \"args\": []}, "
                "{\"op\": \"deleteModel\", \"args\": [\"m\"]}]}\n```\n"},
        0);
  };
  provider.script(withOps("주문 표를 더합니다."));
  nlohmann::json first = askWith("default", "주문 표를 더해 줘\n둘째 줄");
  first["messages"][0]["attachments"] = {{{"name", "a.png"}, {"kind", "image"}, {"mime", "image/png"}, {"data", "AAAA"}, {"size", 3}}};
  const Followed a = run(owner, first);
  ASSERT_TRUE(a.failure.ok()) << a.failure.code;
  EXPECT_EQ(a.answer["reply"], "주문 표를 더합니다.");
  EXPECT_EQ(a.answer["operations"], (nlohmann::json::parse(R"([{"op": "addTable", "args": ["d1", "주문"]}])")));
  EXPECT_EQ(a.answer["dropped"], 3);
  EXPECT_EQ(a.answer["ddl"], "");
  const std::string chatId = a.answer["chat"]["chatId"];
  EXPECT_EQ(a.answer["chat"]["userTurn"], 1);
  EXPECT_EQ(a.answer["chat"]["answerTurn"], 2);

  // The next job appends, numbering on; a SQL block becomes the DDL.
  now += 5'000;
  provider.script(ChatProviderDouble::streaming({"DDL 입니다.\n```sql\nCREATE TABLE 주문 (id int);\n```"}, 0));
  const Followed b = run(owner, askWith("default", "DDL 로", {{"chatId", chatId}, {"projectKey", "shop"}, {"diagramId", "d1"}}));
  EXPECT_EQ(b.answer["chat"], (nlohmann::json{{"chatId", chatId}, {"userTurn", 3}, {"answerTurn", 4}}));
  EXPECT_EQ(b.answer["ddl"], "CREATE TABLE 주문 (id int);");
  EXPECT_EQ(b.answer["reply"], "DDL 입니다.");

  // Another chat on another diagram, and one of the other member's on the same.
  provider.script(ChatProviderDouble::streaming({"x"}, 0));
  now += 5'000;
  const std::string elsewhere = run(owner, askWith("default", "다른 곳", {{"chatId", nullptr}, {"projectKey", "shop"}, {"diagramId", "d2"}}))
                                    .answer["chat"]["chatId"];
  const std::string theirs = run(other, askWith("default", "남의 것")).answer["chat"]["chatId"];
  now += 5'000;
  const std::string newer = run(owner, askWith("default", "새 대화")).answer["chat"]["chatId"];

  const Reply list = get(owner, "/ai/chats?project=shop&diagram=d1");
  ASSERT_TRUE(list.ok()) << list.code;
  ASSERT_EQ(list.data["items"].size(), 2u);
  EXPECT_EQ(list.data["items"][0]["chatId"], newer);
  EXPECT_EQ(list.data["items"][1],
            (nlohmann::json{{"chatId", chatId}, {"title", "주문 표를 더해 줘"}, {"modifiedOn", server::isoTimeMs(1'700'000'005'000)}, {"turns", 2}}));
  EXPECT_EQ(get(owner, "/ai/chats?project=shop&diagram=d2").data["items"][0]["chatId"], elsewhere);
  EXPECT_TRUE(get(owner, "/ai/chats?project=other&diagram=d1").data["items"].empty());
  EXPECT_EQ(get(owner, "/ai/chats?project=shop").code, "BAD_REQUEST");

  // The turns read back in order; the picture without its data, the proposal and the model kept.
  const Reply turns = get(owner, "/ai/chats/" + chatId);
  ASSERT_TRUE(turns.ok()) << turns.code;
  ASSERT_EQ(turns.data["items"].size(), 4u);
  const nlohmann::json& q = turns.data["items"][0];
  EXPECT_EQ(q["turn"], 1);
  EXPECT_EQ(q["role"], "user");
  EXPECT_EQ(q["content"], "주문 표를 더해 줘\n둘째 줄");
  EXPECT_EQ(q["at"], "2023-11-14T22:13:20.000Z");
  EXPECT_EQ(q["body"]["attachments"], (nlohmann::json::parse(R"([{"name": "a.png", "kind": "image", "mime": "image/png", "size": 3}])")));
  const nlohmann::json& answer = turns.data["items"][1];
  EXPECT_EQ(answer["role"], "assistant");
  EXPECT_EQ(answer["content"], "주문 표를 더합니다.");
  EXPECT_EQ(answer["body"]["proposal"]["dropped"], 3);
  EXPECT_EQ(answer["body"]["proposal"]["operations"].size(), 1u);
  EXPECT_EQ(answer["body"]["model"], "double-1");

  // What became of the proposal reads back; only answers of one's own chats take it.
  EXPECT_TRUE(put(owner, "/ai/chats/" + chatId + "/turns/2", {{"applied", "적용했습니다: 표 1개"}}).ok());
  EXPECT_EQ(get(owner, "/ai/chats/" + chatId).data["items"][1]["body"]["applied"], "적용했습니다: 표 1개");
  EXPECT_EQ(put(owner, "/ai/chats/" + chatId + "/turns/1", {{"applied", "x"}}).code, "NOT_FOUND");
  EXPECT_EQ(put(owner, "/ai/chats/" + chatId + "/turns/9", {{"applied", "x"}}).code, "NOT_FOUND");
  EXPECT_EQ(put(owner, "/ai/chats/" + chatId + "/turns/two", {{"applied", "x"}}).code, "NOT_FOUND");
  EXPECT_EQ(put(other, "/ai/chats/" + chatId + "/turns/2", {{"applied", "x"}}).code, "NOT_FOUND");
  EXPECT_EQ(get(other, "/ai/chats/" + chatId).code, "NOT_FOUND");
  EXPECT_EQ(del(other, "/ai/chats/" + chatId).code, "NOT_FOUND");
  EXPECT_EQ(get(owner, "/ai/chats/" + theirs).code, "NOT_FOUND");
  // Nor can a job append to another member's chat.
  EXPECT_EQ(post(other, "/ai/chat/jobs", askWith("default", "q", {{"chatId", chatId}})).code, "NOT_FOUND");

  EXPECT_TRUE(del(owner, "/ai/chats/" + chatId).ok());
  EXPECT_EQ(get(owner, "/ai/chats/" + chatId).code, "NOT_FOUND");
  EXPECT_EQ(get(owner, "/ai/chats?project=shop&diagram=d1").data["items"].size(), 1u);
}

TEST_F(AiProviders, FederatedJobsTradeASignedTokenAndCallMessagesWithIt) {
  const Reply info = get(owner, "/ai/federation");
  ASSERT_TRUE(info.ok()) << info.code;
  EXPECT_EQ(info.data["issuer"], "https://kestrova.example.com");
  EXPECT_EQ(info.data["audience"], "https://vendor.example.com/federation");
  const std::string subject = info.data["subject"];
  EXPECT_NE(subject, info.data["sharedSubject"]);
  EXPECT_NE(subject, get(other, "/ai/federation").data["subject"]);
  const nlohmann::json jwk = info.data["keys"]["keys"].at(0);
  EXPECT_EQ(jwk["kty"], "EC");
  EXPECT_EQ(jwk["crv"], "P-256");
  EXPECT_EQ(jwk.count("d"), 0u);
  // The key lives in a file of its own that only the server may read.
  const auto keyFile = dir / "conf" / "kestrova" / "ai-federation.pem";
  EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The token double checks what the vendor checks: the signature by the published key, the
  // audience, the lifetime, the subject and the ids.
  int trades = 0;
  std::string assertionSeen;
  provider.route("/oauth/token", [&](const ChatProviderDouble::Seen& s) -> std::pair<int, std::string> {
    ++trades;
    auto form = formOf(s.text);
    const std::string jwt = form["assertion"];
    assertionSeen = jwt;
    const std::size_t dot1 = jwt.find('.');
    const auto claims = nlohmann::json::parse(unbase64url(jwt.substr(dot1 + 1, jwt.rfind('.') - dot1 - 1)), nullptr, false);
    const std::int64_t nowSeconds = now / 1000;
    const bool good = form["grant_type"] == "urn:ietf:params:oauth:grant-type:jwt-bearer" && verifiedBy(jwt, jwk) &&
                      claims.is_object() && claims["aud"] == "https://vendor.example.com/federation" &&
                      claims["iss"] == "https://kestrova.example.com" && claims["exp"].get<std::int64_t>() > nowSeconds &&
                      claims["exp"].get<std::int64_t>() <= nowSeconds + 300 && claims["jti"].is_string() &&
                      form["organization_id"] == "00000000-0000-0000-0000-000000000001" && form["service_account_id"] == "svac_1" &&
                      form["federation_rule_id"] == "fdrl_1" && form.count("workspace_id") == 0;
    if (!good || claims["sub"] != subject) return {401, R"({"error": "invalid_grant", "error_description": "assertion refused"})"};
    return {200, R"({"access_token": "vendor-token-1", "token_type": "Bearer", "expires_in": 3600})"};
  });

  const std::string port = provider.url().substr(provider.url().rfind(':') + 1);
  nlohmann::json body = own("연합", "http://127.0.0.1:" + port);
  body.erase("apiKey");
  body["federation"] = {{"organizationId", "00000000-0000-0000-0000-000000000001"},
                        {"serviceAccountId", "svac_1"},
                        {"federationRuleId", "fdrl_1"},
                        {"workspaceId", "  "}};
  const std::string id = addOwn(owner, body);
  const Reply list = get(owner, "/ai/providers");
  EXPECT_EQ(list.data["mine"][0]["federation"]["workspaceId"], nullptr);
  EXPECT_EQ(list.data["mine"][0]["subject"], subject);
  EXPECT_EQ(list.data["mine"][0]["hasKey"], false);

  provider.script(ChatProviderDouble::streaming({"연합으로 ", "답합니다"}, 0, "double-f", Dialect::messages));
  const Followed f = run(owner, askWith(id, "q"));
  ASSERT_TRUE(f.failure.ok()) << f.failure.code << " " << message(f.failure);
  EXPECT_EQ(f.answer["reply"], "연합으로 답합니다");
  const auto seen = provider.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/oauth/token");
  EXPECT_EQ(seen[1].target, "/v1/messages");
  EXPECT_EQ(seen[1].authorization, "Bearer vendor-token-1");
  EXPECT_EQ(seen[1].headers.count("x-api-key"), 0u);

  // The token is kept until near its end, then traded anew.
  run(owner, askWith(id, "q"));
  EXPECT_EQ(trades, 1);
  now += 3600'000 - 30'000;
  run(owner, askWith(id, "q"));
  EXPECT_EQ(trades, 2);

  // A shared subject is no member's: the double's rule for this member refuses it, and the
  // refusal reaches the member without the assertion.
  const std::string claims = unbase64url(assertionSeen.substr(assertionSeen.find('.') + 1,
                                                              assertionSeen.rfind('.') - assertionSeen.find('.') - 1));
  EXPECT_NE(claims.find(subject), std::string::npos);
  provider.route("/oauth/token", [](const ChatProviderDouble::Seen&) -> std::pair<int, std::string> {
    return {401, R"({"error": "invalid_grant", "error_description": "assertion refused"})"};
  });
  now += 3600'000;
  const Followed refused = run(owner, askWith(id, "q"));
  EXPECT_EQ(refused.failure.code, "AI_PROVIDER_FAILED");
  EXPECT_NE(message(refused.failure).find("assertion refused"), std::string::npos) << message(refused.failure);
}

TEST_F(AiProviders, AStoredKeyStaysWithThePlaceItWasGivenFor) {
  ChatProviderDouble elsewhere;
  const auto answer = ChatProviderDouble::streaming({"네"}, 0, "double-1", Dialect::openAi);
  provider.script(answer);
  elsewhere.script(answer);
  const std::string id = addOwn(owner, own("mine", provider.url() + "/v1"));
  const auto mine = [&] { return get(owner, "/ai/providers").data["mine"][0]; };
  const auto elsewhereSawTheKey = [&] {
    for (const ChatProviderDouble::Seen& s : elsewhere.seen()) {
      if (s.authorization.find(ownKey) != std::string::npos) return true;
      for (const auto& [name, value] : s.headers)
        if (value.find(ownKey) != std::string::npos) return true;
    }
    return false;
  };

  // Another path at the same place keeps the key; the form sends no key when none was typed.
  nlohmann::json change = own("mine", provider.url() + "/api/v1");
  change.erase("apiKey");
  ASSERT_TRUE(put(owner, "/ai/providers/" + id, change).ok());
  EXPECT_EQ(mine()["hasKey"], true);

  // Another port, host or scheme with no key typed is refused in words, and nothing changes: the
  // provider still asks at its old place with its key, and the new place never sees the key.
  const std::string port = elsewhere.url().substr(elsewhere.url().rfind(':') + 1);
  for (const std::string& moved : {elsewhere.url() + "/v1", "http://localhost:" + port + "/v1",
                                   "https://127.0.0.1:" + provider.url().substr(provider.url().rfind(':') + 1) + "/v1"}) {
    SCOPED_TRACE(moved);
    change["baseUrl"] = moved;
    const Reply refused = put(owner, "/ai/providers/" + id, change);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.code, "AI_KEY_AGAIN");
    EXPECT_EQ(message(refused), "주소를 다른 곳으로 바꾸면 저장된 API 키는 그곳에 보내지 않습니다. 키를 다시 넣어 주세요.");
    EXPECT_EQ(mine()["baseUrl"], provider.url() + "/api/v1");
    EXPECT_EQ(mine()["hasKey"], true);
  }
  change["baseUrl"] = elsewhere.url() + "/v1";
  ASSERT_TRUE(run(owner, askWith(id, "q")).failure.ok());
  EXPECT_EQ(provider.seen().back().authorization, std::string("Bearer ") + ownKey);
  EXPECT_TRUE(elsewhere.seen().empty());

  // Dropping the key (null) with the move goes through: the new place is asked without it.
  change["apiKey"] = nullptr;
  ASSERT_TRUE(put(owner, "/ai/providers/" + id, change).ok());
  EXPECT_EQ(mine()["hasKey"], false);
  run(owner, askWith(id, "q"));
  EXPECT_FALSE(elsewhereSawTheKey());

  // A key given with the change goes there.
  change["baseUrl"] = provider.url() + "/v1";
  change["apiKey"] = "sk-given-again";
  ASSERT_TRUE(put(owner, "/ai/providers/" + id, change).ok());
  change["baseUrl"] = elsewhere.url() + "/v1";
  change["apiKey"] = "sk-given-for-elsewhere";
  ASSERT_TRUE(put(owner, "/ai/providers/" + id, change).ok());
  EXPECT_EQ(mine()["hasKey"], true);
  const Followed f = run(owner, askWith(id, "q"));
  ASSERT_TRUE(f.failure.ok()) << f.failure.code;
  EXPECT_EQ(elsewhere.seen().back().authorization, "Bearer sk-given-for-elsewhere");
  EXPECT_FALSE(elsewhereSawTheKey());
}
