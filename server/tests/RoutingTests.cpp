// Matching paths to routes, reading queries, and the signed-file format.
#include "KestFile.h"
#include "MemberLists.h"
#include "Routes.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace server;
namespace fs = std::filesystem;

TEST(Routing, PatternsTakeOneDecodedSegmentEach) {
  // An empty list of params means the pattern matched and has no placeholders; nullopt means it
  // did not match.
  struct Case {
    const char* pattern;
    const char* path;
    std::optional<std::vector<std::string>> params;
  } cases[] = {
      {"/projects", "/projects", std::vector<std::string>{}},
      {"/projects", "/projects/", std::nullopt},
      {"/projects/{id}/vpp", "/projects/p1/vpp", std::vector<std::string>{"p1"}},
      {"/projects/{id}/vpp", "/projects/a%2Fb/vpp", std::vector<std::string>{"a/b"}},
      {"/projects/{id}/vpp", "/projects/a/b/vpp", std::nullopt},
      {"/projects/{id}/vpp", "/projects//vpp", std::nullopt},
      {"/projects/{id}/history/{r}/vpp", "/projects/%EA%B0%80/history/3/vpp", std::vector<std::string>{"가", "3"}},
  };
  // The path is split at its literal slashes before decoding: a%2Fb is one segment and gives
  // "a/b", while a/b is two and does not fit {id}. An empty segment fills no placeholder, and a
  // trailing slash makes a different path.
  for (const Case& c : cases) {
    bool bad = false;
    EXPECT_EQ(matchPattern(c.pattern, c.path, bad), c.params) << c.pattern << " " << c.path;
  }
  // A broken escape also gives no match, but sets the flag, so a caller can tell a malformed path
  // from one that merely belongs to another pattern.
  bool bad = false;
  EXPECT_FALSE(matchPattern("/projects/{id}", "/projects/%zz", bad));
  EXPECT_TRUE(bad);

  // Literal segments win over patterns; another method only makes the path known.
  EXPECT_EQ(matchRoute("POST", "/projects/new").route->path, "/projects/new");
  // No DELETE route has the literal "new", so the word is taken as an {id}.
  EXPECT_EQ(matchRoute("DELETE", "/projects/new").route->path, "/projects/{id}");
  const RouteMatch put = matchRoute("PUT", "/projects/p1/vpp");
  EXPECT_FALSE(put.route);
  EXPECT_TRUE(put.pathKnown);
  EXPECT_FALSE(matchRoute("GET", "/nothing").pathKnown);
}

TEST(Routing, QueryValuesAndIntegers) {
  // Only percent escapes are decoded; a plus sign stays a plus and does not become a space.
  EXPECT_EQ(queryValue("a=1&fileName=%EC%87%BC%20x+y.vpp", "fileName"), "쇼 x+y.vpp");
  EXPECT_EQ(queryValue("name=", "name"), "");
  EXPECT_EQ(queryValue("name", "name"), "");
  // The name must match whole, not as a prefix. A missing name gives nullopt, while a name without
  // a value gives an empty text.
  EXPECT_EQ(queryValue("names=1", "name"), std::nullopt);
  EXPECT_EQ(queryValue("", "name"), std::nullopt);
  EXPECT_THROW(queryValue("name=%4", "name"), std::exception);
  EXPECT_EQ(parseInteger("42"), 42);
  EXPECT_EQ(parseInteger("-3"), -3);
  // The whole text has to be the number: a leading plus, a trailing space or a value too large for
  // 64 bits gives nullopt, not a partial or wrapped result.
  for (const char* bad : {"", "+1", "1 ", "x", "99999999999999999999"}) EXPECT_EQ(parseInteger(bad), std::nullopt) << bad;
}

TEST(Routing, DecodedTextsMustBeUtf8) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"쇼핑몰", true},
      {"\xF0\x9F\x99\x82 \xF4\x8F\xBF\xBF", true}, // an emoji and U+10FFFF
      {"\xFF\xFE", false},
      {"\x80", false},             // a continuation byte alone
      {"\xE4\xB8", false},         // cut short
      {"\xE4x\x80", false},        // broken in the middle
      {"\xC0\xAF", false},         // overlong "/"
      {"\xE0\x80\xAF", false},     // overlong again
      {"\xED\xA0\x80", false},     // a surrogate
      {"\xF4\x90\x80\x80", false}, // past U+10FFFF
  };
  // The overlong forms C0 AF and E0 80 AF would both decode to 2F, a slash; ED A0 80 would give
  // D800, and F4 90 80 80 would give 110000, one past the last code point.
  for (const auto& c : cases) EXPECT_EQ(validUtf8(c.text), c.valid) << c.text;

  // These escapes are well formed, so the check has to run on the decoded bytes. A query reports
  // the failure by throwing, a path by its flag.
  EXPECT_THROW(queryValue("name=%FF%FE", "name"), std::exception);
  EXPECT_EQ(queryValue("name=%EC%87%BC", "name"), "쇼");
  bool bad = false;
  EXPECT_FALSE(matchPattern("/recent/{id}", "/recent/%ED%A0%80", bad));
  EXPECT_TRUE(bad);
}

TEST(MemberLists, TagsAndLanguageCodes) {
  // Tags are trimmed first, then empty and repeated ones are dropped, so " a " and "a" become one.
  EXPECT_EQ(normalizeTags(nlohmann::json::array({" a ", "a", "", "\t", "b"})), (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(normalizeTags(nlohmann::json::array({1})), std::exception);
  EXPECT_THROW(normalizeTags(nlohmann::json::object()), std::exception);
  // Length counts letters, not bytes: 41 are refused here, while the 40 Korean letters below pass
  // although they take 120 bytes.
  EXPECT_THROW(normalizeTags(nlohmann::json::array({std::string(41, 'x')})), std::exception);
  EXPECT_NO_THROW(normalizeTags(nlohmann::json::array({"가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카타"})));
  // Two or three letters, then optional parts after a hyphen or underscore. A part left empty, as
  // in "en-", is refused.
  for (const char* good : {"ko", "en", "zh-Hant", "pt_BR", "fil"}) EXPECT_TRUE(langAcceptable(good)) << good;
  for (const char* bad : {"", "k", "english", "en-", "en us", "e1", "ko-KR;rm"}) EXPECT_FALSE(langAcceptable(bad)) << bad;
}

TEST(KestFile, SignedByTheServersKeyAndCheckedWholly) {
  const fs::path dir = fs::temp_directory_path() / ("kestrova-kest-" + Wire::hex(Wire::randomBytes(6)));
  // Neither folder exists yet, so making the key also has to make the path to it.
  const fs::path file = dir / "conf" / "kest.pem";
  {
    const SigningKey key(file);
    // Zeroed, so that a failed stat leaves mode 0 and the check below fails.
    struct stat st{};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The length is given because the content holds a NUL: 4 + 1 + 5 bytes. Without it the string
    // would end after "file".
    const std::string packed = packKest({{{"name", "가게"}, {"member", "m1"}}, std::string("file\0bytes", 10)}, key);
    const auto opened = openKest(packed, key);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->header["name"], "가게");
    EXPECT_EQ(opened->file, std::string("file\0bytes", 10));
    // The same key is read back on the next start.
    EXPECT_TRUE(openKest(packed, SigningKey(file)));
    // Flips one bit in every seventh byte, so the samples spread over the whole length, and each
    // changed copy must be refused.
    for (std::size_t i = 0; i < packed.size(); i += 7) {
      std::string changed = packed;
      changed[i] ^= 0x01;
      EXPECT_FALSE(openKest(changed, key)) << i;
    }
    EXPECT_FALSE(openKest(packed.substr(0, packed.size() - 1), key));
    EXPECT_FALSE(openKest(packed + "x", key));
    EXPECT_FALSE(openKest("", key));
    // A well-formed file whose only fault is that another key signed it.
    const SigningKey stranger(dir / "other.pem");
    EXPECT_FALSE(openKest(packKest({{{"member", "m1"}}, "x"}, stranger), key));
  }
  fs::remove_all(dir);
}
