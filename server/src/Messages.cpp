/*
 * Turns error codes into sentences in the reader's language. langOf picks a language from an
 * Accept-Language value, and message looks the code up in a fixed table of Korean and English
 * texts. For languages other than Korean it first asks for a translation, with the Korean sentence
 * as the key, and falls back to the English text. The tables are constant once built and nothing
 * else is shared, so the order of calls does not matter.
 */
#include "Messages.h"

#include "WordBook.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace server {
namespace {

// Both texts are needed for each code: the Korean one is shown to Korean readers and is also the
// key for translations, the English one stands in when a translation is missing.
struct Texts {
  const char* ko;
  const char* en;
};

// Built on the first call and kept for the life of the process; C++ makes that first construction
// happen once even when several threads arrive together. The keys and texts point at string
// literals, so nothing is copied or freed. A code listed twice compiles, but the map keeps only
// one of the entries. Limits in the sentences are plain text: the 100 characters of NAME_INVALID
// match the limit in acceptableName and do not follow it, so a changed limit needs its sentences
// changed too.
const std::map<std::string_view, Texts>& table() {
  static const std::map<std::string_view, Texts> texts{
      {"AUTH_REQUIRED", {"로그인이 필요합니다.", "Sign-in required."}},
      {"SEAL_REQUIRED", {"봉인되지 않은 요청입니다.", "The request is not sealed."}},
      {"SEAL_INVALID", {"요청의 봉인이 열리지 않습니다.", "The request's seal does not open."}},
      {"REPLAYED", {"이미 받은 요청입니다.", "This request was already received."}},
      {"CLOCK_SKEW",
       {"요청 시각이 서버 시각과 너무 다릅니다. 다시 로그인해 주세요.",
        "The request's time is too far from the server's clock. Please sign in again."}},
      {"BAD_JSON", {"요청 본문이 올바른 JSON이 아닙니다.", "The request body is not valid JSON."}},
      {"BAD_REQUEST", {"요청 형식이 올바르지 않습니다.", "The request is malformed."}},
      {"TOO_LARGE", {"요청 본문이 너무 큽니다.", "The request body is too large."}},
      {"NOT_FOUND", {"찾을 수 없습니다.", "Not found."}},
      {"METHOD_NOT_ALLOWED", {"이 주소에 쓸 수 없는 방식입니다.", "This method is not allowed here."}},
      {"FORBIDDEN", {"권한이 없습니다.", "You do not have permission."}},
      {"KEY_LIMIT", {"더 만들 수 있는 API 키가 없습니다. 쓰지 않는 키를 폐기하세요.", "No more API keys can be made. Revoke one you no longer use."}},
      {"MEMBER_LEFT", {"탈퇴한 회원입니다.", "This member has left."}},
      {"SELF_REFUSED", {"자기 계정은 잠그거나 재설정할 수 없습니다.", "You cannot lock or reset your own account."}},
      {"LAST_ADMIN", {"마지막 관리자는 잠글 수 없습니다.", "The last administrator cannot be locked."}},
      {"BAD_LOGIN", {"전자우편 주소 또는 비밀번호가 맞지 않습니다.", "Wrong e-mail address or password."}},
      {"ACCOUNT_LOCKED", {"잠긴 계정입니다. 관리자에게 문의하세요.", "This account is locked."}},
      {"TOO_MANY", {"시도가 너무 많습니다. 잠시 뒤 다시 해 주세요.", "Too many attempts. Try again later."}},
      {"INVITE_INVALID", {"초대코드가 맞지 않거나 만료되었습니다.", "The invite code is wrong or has expired."}},
      {"EMAIL_INVALID", {"전자우편 주소가 올바르지 않습니다.", "The e-mail address is not valid."}},
      {"EMAIL_TAKEN", {"이미 가입된 전자우편 주소입니다.", "This e-mail address already has an account."}},
      {"VERIFY_INVALID",
       {"인증번호가 맞지 않거나 만료되었습니다.", "The verification number is wrong or has expired."}},
      {"NAME_INVALID", {"이름을 넣어 주세요(100자 이내).", "Enter a name of up to 100 characters."}},
      {"WEAK_PASSWORD",
       {"비밀번호는 10자 이상 128자 이하여야 합니다.", "The password must have 10 to 128 characters."}},
      {"PASSWORD_WRONG", {"지금 비밀번호가 맞지 않습니다.", "The current password is wrong."}},
      {"KEY_INVALID", {"보안 키가 올바르지 않습니다.", "The client key is not valid."}},
      {"EDIT_REFUSED", {"편집을 적용할 수 없습니다.", "The edit cannot be applied."}},
      {"BAD_PROJECT", {"프로젝트 파일을 읽을 수 없습니다.", "The project file cannot be read."}},
      {"KEST_INVALID",
       {"이 서버가 서명한 파일이 아니거나 다른 사용자의 파일입니다.",
        "The file is not signed by this server or belongs to another member."}},
      {"INTERNAL", {"서버 내부 오류입니다.", "Internal server error."}},
      {"AI_UNAVAILABLE", {"이 서버에는 AI 제공자가 설정되어 있지 않습니다.", "No assistant provider is set up on this server."}},
      {"AI_BUSY",
       {"AI 작업이 많아 지금은 받을 수 없습니다. 잠시 뒤 다시 해 주세요.",
        "The server is running as many assistant jobs as it can. Try again shortly."}},
      {"AI_TOO_MANY_JOBS",
       {"진행 중인 AI 작업이 너무 많습니다. 앞의 작업이 끝난 뒤 다시 해 주세요.",
        "You have too many assistant jobs running. Try again when one has finished."}},
      {"AI_PROVIDER_FAILED", {"AI 제공자가 답하지 못했습니다.", "The assistant provider failed."}},
      {"AI_REPLY_TOO_LARGE", {"AI 응답이 너무 깁니다.", "The assistant's reply is too long."}},
      {"AI_TIMEOUT", {"AI 응답이 제한 시간 안에 끝나지 않았습니다.", "The assistant did not finish in time."}},
      {"AI_PROVIDER_INVALID",
       {"AI 설정이 올바르지 않습니다(이름 100자, 주소 2,048바이트, 모델 200자, 키 4,096바이트 이내).",
        "The provider's settings are not valid (name up to 100 characters, address 2,048 bytes, model 200 characters, key 4,096 bytes)."}},
      {"AI_ADDRESS_REFUSED",
       {"이 주소의 AI 는 쓸 수 없습니다. 서버 안쪽 망의 주소는 관리자가 허락한 곳만 됩니다.",
        "This address cannot be used. Addresses inside the server's own network need the administrator's permission."}},
      {"AI_KEY_AGAIN",
       {"주소를 다른 곳으로 바꾸면 저장된 API 키는 그곳에 보내지 않습니다. 키를 다시 넣어 주세요.",
        "The stored API key is not sent to another address. Enter the key again."}},
      {"AI_PROVIDERS_TOO_MANY", {"내 AI 는 20개까지 등록할 수 있습니다.", "You can register at most 20 providers of your own."}},
      {"AI_STOPPED", {"서버가 멈추어 AI 작업이 끝나지 못했습니다.", "The server stopped before the job finished."}},
      {"RESHARE_FORBIDDEN",
       {"공유받은 사람은 다시 공유할 수 없습니다.", "A project shared with you cannot be shared on."}},
      {"MEMBER_UNKNOWN", {"그런 회원이 없습니다.", "There is no member with that address."}},
      {"SHARE_SELF", {"자기 자신에게는 공유할 수 없습니다.", "You cannot share a project with yourself."}},
      {"DIAGRAM_UNKNOWN", {"이 프로젝트에 없는 다이어그램입니다.", "The diagram is not in this project."}},
      {"SHARES_TOO_MANY",
       {"한 프로젝트는 200개까지 공유할 수 있습니다.", "A project can have at most 200 shares."}},
      {"SHARE_SCRATCH",
       {"작업 사본은 공유할 수 없습니다. 먼저 프로젝트로 저장하세요.",
        "A working copy cannot be shared. Save it as a project first."}},
      {"SHARE_TOO_OFTEN",
       {"공유를 너무 자주 바꾸었습니다. 1분 뒤 다시 해 주세요.", "Shares were changed too often. Try again in a minute."}},
      {"SHARE_NOT_FOUND", {"이 프로젝트에 없는 공유입니다.", "The project has no such share."}},
      {"QUERY_TOO_LONG", {"찾을 말이 너무 깁니다(100자 이내).", "The search text is too long (100 characters at most)."}},
      {"SEARCH_TOO_MANY",
       {"회원 찾기를 너무 자주 했습니다. 1분 뒤 다시 해 주세요.", "Too many member searches. Try again in a minute."}},
      {"CONNECTION_INVALID", {"접속 정보의 형식이 올바르지 않습니다.", "The connection details are malformed."}},
      {"CONNECTION_DBMS",
       {"DB 종류는 PostgreSQL, Oracle, MySQL 가운데 하나여야 합니다.", "The database must be PostgreSQL, Oracle or MySQL."}},
      {"CONNECTION_PORT", {"포트는 1 에서 65535 사이의 수여야 합니다.", "The port must be a number from 1 to 65535."}},
      {"CONNECTION_HOST", {"호스트는 255자까지 쓸 수 있습니다.", "The host can be at most 255 characters."}},
      {"CONNECTION_NAME", {"접속 이름은 128자까지 쓸 수 있습니다.", "The connection name can be at most 128 characters."}},
      {"CONNECTION_TEXT", {"접속 정보의 글이 너무 깁니다(255자 이내).", "A connection field is too long (255 characters at most)."}},
      {"CONNECTION_CONTROL",
       {"접속 정보에 제어 문자를 쓸 수 없습니다.", "Connection details cannot contain control characters."}},
      {"CONNECTION_PASSWORD", {"비밀번호가 너무 깁니다(1024바이트 이내).", "The password is too long (1024 bytes at most)."}},
      {"CONNECTION_PASSWORD_AGAIN",
       {"다른 DB 서버로 바꾸면 저장된 비밀번호는 그곳에 보내지 않습니다. 비밀번호를 다시 넣어 주세요.",
        "The stored password is not sent to another database server. Enter the password again."}},
      {"CONNECTION_TAKEN",
       {"이 DB 종류의 접속 정보가 이미 있습니다.", "You already have a connection for that database."}},
      {"DB_NOT_ALLOWED",
       {"이 서버는 그 DB 에 접속하도록 허락되지 않았습니다.", "This server is not allowed to connect to that database."}},
      {"DB_UNREACHABLE", {"DB 에 닿지 못했습니다.", "The database could not be reached."}},
      {"DB_AUTH_FAILED", {"DB 가 사용자 또는 비밀번호를 받아들이지 않았습니다.", "The database refused the user or password."}},
      {"DB_TIMEOUT", {"DB 를 읽는 데 너무 오래 걸려 멈췄습니다.", "Reading the database took too long and was stopped."}},
      {"DB_VERSION_UNSUPPORTED",
       {"이 DB 버전은 서버의 도구로 읽을 수 없습니다.", "The server's tool cannot read this database version."}},
      {"DB_TOOL_MISSING", {"서버에 DB 를 읽을 도구가 없습니다.", "The server has no tool to read this database."}},
      {"DB_OUTPUT_TOO_LARGE", {"DB 구조가 너무 큽니다(32 MiB 이내).", "The database structure is too large (32 MiB at most)."}},
      {"DB_FETCH_FAILED", {"DB 구조를 읽지 못했습니다.", "The database structure could not be read."}},
      {"DB_FETCH_BUSY",
       {"DB 읽기가 이미 진행 중입니다. 잠시 뒤 다시 해 주세요.", "A database read is already under way. Try again shortly."}},
      {"DB_NAME_INVALID",
       {"DB 이름, 사용자, 스키마는 1~128자이고 \"-\" 로 시작하거나 제어 문자를 담을 수 없습니다.",
        "Database, user and schema names must be 1 to 128 characters, not start with \"-\" and hold no control characters."}},
      {"NOT_SUPPORTED", {"이 서버에서는 지원하지 않습니다.", "This is not supported on this server."}},
      {"SERVER_BUSY",
       {"서버에 연결이 너무 많습니다. 잠시 뒤 다시 해 주세요.", "The server has too many connections. Try again shortly."}},
  };
  return texts;
}

} // namespace

// Follows the order in which languages are named and does not read quality values: "fr;q=0.1, en"
// gives French. Only the first entry counts, so a first language that is not supported gives
// English even when a supported one comes second.
Lang langOf(std::string_view accept) {
  while (!accept.empty() && std::isspace(static_cast<unsigned char>(accept.front()))) accept.remove_prefix(1);
  // No stated preference, an empty value or "*", means Korean, whereas a language that is named
  // but not known ends up as English at the bottom.
  if (accept.empty() || accept.front() == '*') return Lang::ko;
  // The first language named, as the application matches a locale identifier.
  std::string tag(accept.substr(0, accept.find_first_of(",;")));
  // Brings the spellings of a locale to one form, so "zh_TW" and "ZH-tw" both become "zh-tw" for
  // the comparisons below. Blanks at the end go next, as "ko ;q=0.9" is cut at the semicolon and
  // leaves "ko " behind.
  for (char& c : tag) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.back()))) tag.pop_back();
  // The part before the first hyphen: "en-us" gives "en". Without a hyphen find returns npos and
  // the whole tag is taken.
  const std::string first = tag.substr(0, tag.find('-'));
  if (first == "zh") {
    // Chinese is the one language where the rest of the tag decides. "zh-Hant" and "zh-TW" give
    // the traditional script; "zh" alone and "zh-CN" match none of the four and give the
    // simplified one.
    for (const char* traditional : {"-hant", "-tw", "-hk", "-mo"})
      if (tag.find(traditional) != std::string::npos) return Lang::zhHant;
    return Lang::zhHans;
  }
  // Looked up by the bare language, so regions do not matter here: "en-GB" gives English, and
  // "pt-PT" gives Brazilian Portuguese, the one Portuguese there is.
  static const std::map<std::string_view, Lang> plain{{"ko", Lang::ko}, {"en", Lang::en}, {"ja", Lang::ja}, {"es", Lang::es},
                                                      {"fr", Lang::fr}, {"de", Lang::de}, {"pt", Lang::ptBR}, {"vi", Lang::vi}};
  const auto it = plain.find(first);
  return it == plain.end() ? Lang::en : it->second;
}

std::string_view langId(Lang lang) {
  // Indexed by the numeric value of the enum, so the ids must stand in the order of Lang's values.
  // A language added to Lang needs its id at the same position; without it the index would run
  // past the array or pick another language's id.
  static constexpr std::string_view ids[] = {"ko", "en", "ja", "zh-Hans", "zh-Hant", "es", "fr", "de", "pt-BR", "vi"};
  return ids[static_cast<int>(lang)];
}

std::string message(std::string_view code, Lang lang) {
  const auto& texts = table();
  const auto it = texts.find(code);
  // A code without an entry is returned as it is, so a new code still gives the reader something,
  // though no sentence, until it is added to the table.
  if (it == texts.end()) return std::string(code);
  // Korean is answered straight from the table, since its text is the source the translations are
  // looked up by.
  if (lang == Lang::ko) return it->second.ko;
  // The key is the exact Korean sentence. Rewording it in the table, even by one space, changes
  // the key, so the translations must be changed along with it or readers of other languages drop
  // to English. English takes this path too and reaches its own text when the lookup finds
  // nothing.
  if (auto words = translated(langId(lang), it->second.ko)) return *std::move(words);
  return it->second.en;
}

} // namespace server
