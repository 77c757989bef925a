/*
 * Prepares what the API key views show: readable texts for each key, the account name and the
 * shell lines that set up the command line tool. The feed's digests decide which download lines
 * cliSteps() offers, and the server address has to pass feedAddress() and a character check before
 * any line is built. The functions keep no state and answer unusable input with an empty value.
 */
#include "Account/ApiKeyRules.h"

#include "Account/LooseRecord.h"

#include "Views/Ago.h"

#include "KestrovaServer/SealedRequest.h"
#include "KestrovaServer/Words.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Accepts lowercase hex only; an uppercase or shortened digest counts as missing, and cliSteps()
// then leaves out the download that depends on it.
std::optional<QString> digest(const nlohmann::json& object, const char* key) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  auto value = looseText(object, key);
  if (value && hex.match(*value).hasMatch()) return value;
  return std::nullopt;
}

bool alnum(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

} // namespace

namespace ApiKeyRules {

KeyTexts texts(const nlohmann::json& key) {
  KeyTexts t;
  // A key without a state is treated as active.
  t.state = looseText(key, "state").value_or(QStringLiteral("active"));
  t.active = t.state == u"active";
  t.revoked = t.state == u"revoked";
  t.pill = t.active ? L(QStringLiteral("사용 중"))
                    : t.state == u"expired" ? L(QStringLiteral("만료됨")) : L(QStringLiteral("폐기됨"));
  // Everything except READ, a missing scope included, is shown as read and edit.
  t.scope = looseText(key, "scope") == QStringLiteral("READ") ? L(QStringLiteral("읽기 전용")) : L(QStringLiteral("읽기 + 편집"));
  const auto projects = key.is_object() ? key.find("projects") : key.end();
  // A missing list means the key is not limited to projects, whereas an empty array is shown as 0
  // projects. The object test is repeated first because the iterator is meaningful only for an
  // object.
  t.projects = key.is_object() && projects != key.end() && projects->is_array()
                   ? L(QStringLiteral("프로젝트 {0}개"), qint64(projects->size()))
                   : L(QStringLiteral("모든 프로젝트"));
  if (t.revoked) {
    t.expiry = L(QStringLiteral("폐기 {0}"), stamp(looseText(key, "revokedOn")));
  } else if (const auto expires = looseText(key, "expiresOn")) {
    // A date that does not read gives an empty date, not the raw text.
    const QString shown = stamp(expires);
    t.expiry = L(QStringLiteral("{0} 까지"), shown == *expires ? QString() : shown);
  } else {
    t.expiry = L(QStringLiteral("만료 없음"));
  }
  return t;
}

// Expired keys count as well: one active, one expired and one revoked key give 2.
int live(const std::vector<nlohmann::json>& keys) {
  int n = 0;
  for (const auto& key : keys)
    if (looseText(key, "state") != QStringLiteral("revoked")) ++n;
  return n;
}

KeyList list(const nlohmann::json& reply) {
  KeyList out;
  if (!reply.is_object()) return out;
  if (const auto it = reply.find("items"); it != reply.end() && it->is_array()) {
    // All or nothing: a single entry that is not an object leaves the list empty. Without a whole
    // number in "max", the default of KeyList stays.
    bool objects = true;
    for (const auto& item : *it) objects = objects && item.is_object();
    if (objects) out.items = it->get<std::vector<nlohmann::json>>();
  }
  if (const auto it = reply.find("max"); it != reply.end() && it->is_number_integer()) out.max = it->get<int>();
  return out;
}

// Reduces a free name to characters fit for an account name, with each run of others becoming one
// hyphen. "Büro Mac #2" is lowered, ü and the space become hyphens, the space and # together
// become one, and the result is "b-ro-mac-2".
QString cliAccountName(const QString& name, const QString& keyId) {
  const QString lower = name.toLower();
  QString out;
  bool inRun = false;
  // Walks whole code points, so a character outside the basic plane is not seen as two halves.
  for (const char32_t c : lower.toUcs4()) {
    const bool keep = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' || c == U'.' || c == U'_' ||
                      c == U'@';
    if (keep) {
      out += QChar(char16_t(c));
      inRun = false;
    } else if (!inRun) {
      out += u'-';
      inRun = true;
    }
  }
  while (!out.isEmpty() && !alnum(out.front())) out.remove(0, 1);
  // Cut before the trailing trim, since the cut itself can leave a hyphen or dot at the end.
  out.truncate(64);
  while (!out.isEmpty() && (out.back() == u'-' || out.back() == u'.')) out.chop(1);
  if (!out.isEmpty()) return out;
  // Reached when nothing usable is left: a name written wholly in Hangul shrinks to "-" and then
  // to nothing. The last six characters of the key id stand in, so "K-12AB34CD" gives
  // "kestrova-ab34cd".
  return QStringLiteral("kestrova-") + keyId.toLower().right(6);
}

// Callers append paths that begin with a slash, so a single trailing one is dropped to avoid
// doubling it.
QString base(const QString& server) { return server.endsWith(u'/') ? server.chopped(1) : server; }

// Only the file name is required. Either digest may be missing by itself.
std::optional<CliFeed> feed(const nlohmann::json& reply) {
  const auto file = looseText(reply, "file");
  if (!file) return std::nullopt;
  return CliFeed{*file, digest(reply, "installSha256"), digest(reply, "sha256")};
}

std::optional<QString> feedAddress(const QString& server) {
  const QString address = base(server) + QStringLiteral("/download/cli/latest.json");
  // Strict mode makes a malformed address invalid, where the tolerant default would try to repair
  // it.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != u"https" && scheme != u"http") return std::nullopt;
  // Having an http or https scheme is not enough; the transport rule shared with the requests has
  // the last word.
  if (!transportAllowed(url)) return std::nullopt;
  return address;
}

// Returns no steps at all when the address is unusable. Otherwise a missing digest drops just its
// own download line, and the account, link and MCP steps remain.
QList<CliStep> cliSteps(const QString& name, const QString& keyId, const QString& server, const CliFeed& feed) {
  const QString b = base(server);
  // The address goes into shell lines: only characters a shell reads as themselves.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9:/._~%\\[\\]-]+$"));
  if (!feedAddress(server) || !plain.match(b).hasMatch()) return {};
  const QString account = cliAccountName(name, keyId);
  // Download, check, then run: a line never runs what it has not checked.
  auto checked = [](const QString& url, const QString& file, const QString& sha, const QString& run) {
    // All four values go in with one arg() call, so a %20 in the address is not mistaken for a
    // placeholder, as it could be with chained calls.
    return QStringLiteral(" curl -fsSL %1 -o %2 && echo \"%3  %2\" | sha256sum -c - && %4").arg(url, file, sha, run);
  };
  QList<CliStep> steps;
  if (feed.installSha256)
    steps.append({L(QStringLiteral("1. 설치 — macOS · Linux(Node.js 22 이상)")),
                  checked(b + QStringLiteral("/download/cli/install.sh"), QStringLiteral("kestrova-install.sh"),
                          *feed.installSha256, QStringLiteral("sh kestrova-install.sh")),
                  QStringLiteral("apikeys.cli.install")});
  if (feed.sha256)
    steps.append({L(QStringLiteral("Windows 는 npm 으로:")),
                  checked(b + QStringLiteral("/download/cli/kestrova-cli.tgz"), QStringLiteral("kestrova-cli.tgz"),
                          *feed.sha256, QStringLiteral("npm install -g ./kestrova-cli.tgz")),
                  QStringLiteral("apikeys.cli.npm")});
  // The key is read from standard input and so never becomes part of the command. The account name
  // must be the same one the link step uses.
  steps.append({L(QStringLiteral("2. 키 보관 — 명령이 키를 숨겨 물으면 위 키 글의 「복사」로 복사한 키를 붙여 넣습니다(셸 기록에 "
                                 "남지 않음)")),
                QStringLiteral(" kestrova account add --name %1 --server %2 --key-stdin").arg(account, b),
                QStringLiteral("apikeys.cli.account")});
  steps.append({L(QStringLiteral("3. 이 키를 쓸 저장소 폴더에서 잇기 — 그 폴더와 그 아래의 명령 · MCP 가 이 키로(모든 폴더의 "
                                 "기본이면 . 대신 ~)")),
                QStringLiteral(" kestrova link . %1").arg(account), QStringLiteral("apikeys.cli.link")});
  steps.append({L(QStringLiteral("4. Claude Code 에 MCP 로 붙이기 — 키 없이 한 번만(폴더마다 이은 계정을 씀). -e "
                                 "KESTROVA_API_KEY 로 등록돼 있으면 claude mcp remove kestrova -s user 뒤 다시")),
                QStringLiteral(" claude mcp add kestrova -s user -- ~/.local/bin/kestrova mcp"),
                QStringLiteral("apikeys.cli.mcp")});
  return steps;
}

QString environment(const QString& server, const QString& token) {
  return QStringLiteral(" export KESTROVA_SERVER=") + server + QStringLiteral("\n export KESTROVA_API_KEY=") + token +
         QStringLiteral("\n");
}

} // namespace ApiKeyRules
