/*
 * Decides which database addresses may be connected to, builds the quoted strings that a dump tool
 * receives, and turns the tool's error text into a code and one short line. Listed and resolved
 * addresses that carry an IPv4 address are unwrapped the same way, so that comparisons see a
 * single form. The quoting functions only escape and reject nothing, so control characters have to
 * be refused by fetchableName and acceptablePassword beforehand. Nothing here keeps state between
 * calls except constant tables and patterns.
 */
#include "DbFetchRules.h"

#include "ProviderAddress.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

namespace server {

namespace asio = boost::asio;

namespace {

// Works byte by byte, so a multibyte UTF-8 letter such as É is not folded. The cast matters
// because std::tolower is undefined for negative char values.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// IPv4 inside IPv6 (mapped, translated or NAT64) as IPv4.
asio::ip::address plain(const asio::ip::address& a) {
  if (!a.is_v6()) return a;
  if (const auto v4 = carriedV4(a.to_v6())) return *v4;
  return a;
}

// Compares the first prefix bits from the highest down. With a prefix of 20, two whole bytes and
// the top four bits of the third must agree. A prefix of 0 matches every address of the same
// family, and different families never match.
bool inside(const asio::ip::address& a, const asio::ip::address& base, unsigned prefix) {
  if (a.is_v4() != base.is_v4()) return false;
  const auto bytesOf = [](const asio::ip::address& x) {
    std::vector<unsigned char> out;
    if (x.is_v4()) {
      const auto b = x.to_v4().to_bytes();
      out.assign(b.begin(), b.end());
    } else {
      const auto b = x.to_v6().to_bytes();
      out.assign(b.begin(), b.end());
    }
    return out;
  };
  const auto x = bytesOf(a), y = bytesOf(base);
  for (unsigned bit = 0; bit < prefix; ++bit) {
    const unsigned mask = 0x80u >> (bit % 8);
    if ((x[bit / 8] & mask) != (y[bit / 8] & mask)) return false;
  }
  return true;
}

// The loop variable is unsigned, so UTF-8 bytes from 0x80 up do not count as control characters.
bool control(std::string_view text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "é"
// count as one.
std::size_t codePoints(std::string_view text) {
  std::size_t n = 0;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

} // namespace

// Unwrapping comes first, so a loopback address mapped into IPv6 is judged as IPv4 loopback. The
// IPv4 return must also stay ahead of the last line, because to_v6 throws for an IPv4 address.
bool guardedAddress(const asio::ip::address& address) {
  const asio::ip::address a = plain(address);
  if (a.is_unspecified() || a.is_loopback() || a.is_multicast()) return true;
  if (a.is_v4()) return inside(a, asio::ip::make_address("169.254.0.0"), 16);
  return a.to_v6().is_link_local() || localNat64(a.to_v6());
}

DbAllowList DbAllowList::parse(const std::vector<std::string>& entries) {
  DbAllowList list;
  for (const std::string& entry : entries) {
    std::size_t start = 0;
    while (start <= entry.size()) {
      // Without a further comma the item runs to the end of the entry, and start then moves past
      // the size, which ends the loop.
      const std::size_t comma = std::min(entry.find(',', start), entry.size());
      std::string item = entry.substr(start, comma - start);
      start = comma + 1;
      // For an item of blanks alone, find_first_not_of gives npos and the whole item is erased;
      // the next line then computes npos + 1 = 0, which is harmless on an empty string.
      item.erase(0, item.find_first_not_of(" \t"));
      item.erase(item.find_last_not_of(" \t") + 1);
      if (item.empty()) continue;
      const std::size_t slash = item.find('/');
      boost::system::error_code ec;
      const auto base = asio::ip::make_address(item.substr(0, slash), ec);
      if (!ec) {
        const unsigned most = base.is_v4() ? 32 : 128;
        unsigned prefix = most;
        if (slash != std::string::npos) {
          const std::string digits = item.substr(slash + 1);
          // At most three digits reach stoul, so it can neither overflow nor meet a sign or a
          // blank.
          if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            throw std::invalid_argument("not a network: " + item);
          prefix = unsigned(std::stoul(digits));
          if (prefix > most) throw std::invalid_argument("not a network: " + item);
        }
        // A network of IPv4 inside IPv6 is listed as the IPv4 network it stands for, as the
        // addresses it is compared with are; one wider than that part stays IPv6 and so lists
        // no IPv4 address.
        const bool carried = base.is_v6() && carriedV4(base.to_v6()) && prefix >= 96;
        // A mapped base with /104 is stored as its IPv4 address with /8, since the first 96 bits
        // are only the wrapping.
        list.networks_.push_back({carried ? plain(base) : base, carried ? prefix - 96 : prefix});
      } else {
        // Anything that does not parse as an address is taken as a host name, and a name cannot
        // have a prefix length.
        if (slash != std::string::npos || control(item)) throw std::invalid_argument("not a host or network: " + item);
        list.names_.push_back(lower(item));
      }
    }
  }
  return list;
}

bool DbAllowList::names(std::string_view host) const {
  return std::find(names_.begin(), names_.end(), lower(host)) != names_.end();
}

std::optional<asio::ip::address> DbAllowList::pick(std::string_view host,
                                                   const std::vector<asio::ip::address>& resolved) const {
  // An empty list has to be refused here: the loop below would pass it, and front() needs an
  // element.
  if (resolved.empty()) return std::nullopt;
  const bool named = names(host);
  // One refused address refuses the host as a whole. If a listed name resolves to a public address
  // and to loopback, the result is none unless loopback is itself in a listed network.
  for (const auto& address : resolved) {
    const asio::ip::address a = plain(address);
    bool listed = false;
    for (const Network& n : networks_) listed = listed || inside(a, n.base, n.prefix);
    if (!listed && !(named && !guardedAddress(a))) return std::nullopt;
  }
  // Reached as resolved when through a NAT64 translator (an IPv6-only network has no other way).
  const asio::ip::address& first = resolved.front();
  // The second byte 0x64 is that of the 64:ff9b NAT64 prefix. Such an address is returned
  // unchanged, while a mapped one is returned as plain IPv4.
  return first.is_v6() && !first.to_v6().is_v4_mapped() && carriedV4(first.to_v6()) && first.to_v6().to_bytes()[1] == 0x64
             ? first
             : plain(first);
}

bool fetchableName(std::string_view name) {
  // The limit counts characters, not bytes, so 128 three-byte characters (384 bytes) still pass.
  // The empty check must precede front().
  return !name.empty() && codePoints(name) <= 128 && name.front() != '-' && !control(name);
}

// A line break would end the password's line in either password file, and the rest would be read
// as a line of its own.
bool acceptablePassword(std::string_view password) { return !control(password); }

// For example, it's becomes 'it\'s'. An empty value gives '', which still stands as a value.
std::string conninfoValue(std::string_view value) {
  std::string out = "'";
  for (const char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Since each value is quoted, a database name such as "x port=1" stays one value and cannot add a
// setting.
std::string conninfo(const std::string& address, int port, std::string_view database, std::string_view user) {
  return "hostaddr=" + conninfoValue(address) + " port=" + conninfoValue(std::to_string(port)) +
         " dbname=" + conninfoValue(database) + " user=" + conninfoValue(user) + " connect_timeout='10'";
}

// For example, a"b becomes "a""b". Inside the double quotes, pattern characters such as * and ?
// are taken literally.
std::string schemaPattern(std::string_view schema) {
  std::string out = "\"";
  for (const char c : schema) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The colon separates fields and the backslash escapes, so a:b is written as a\:b after the four
// wildcards.
std::string pgpassLine(std::string_view password) {
  std::string out = "*:*:*:*:";
  for (const char c : password) {
    if (c == '\\' || c == ':') out += '\\';
    out += c;
  }
  return out + "\n";
}

// The double quotes keep a # in the password from starting a comment and preserve blanks at its
// ends.
std::string clientOptionFile(std::string_view password) {
  std::string out = "[client]\npassword=\"";
  for (const char c : password) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"\n";
}

// The order decides when several phrases occur: a text with both "could not connect" and
// "authentication failed" gives DB_AUTH_FAILED. The "role" test needs both halves, because "does
// not exist" alone also fits a missing database.
std::string failureCode(std::string_view err) {
  const std::string text = lower(err);
  const auto has = [&](const char* what) { return text.find(what) != std::string::npos; };
  if (has("server version mismatch") || has("unsupported server version") || has("server version:"))
    return "DB_VERSION_UNSUPPORTED";
  if (has("password authentication failed") || has("no password supplied") || has("authentication failed") ||
      has("access denied") || (has("role \"") && has("does not exist")) || has("peer authentication"))
    return "DB_AUTH_FAILED";
  // A PostgreSQL server tells of a refused login in its own language, whatever the client's: the
  // same refusals in the languages of its message catalogues that this application speaks.
  static const std::vector<std::vector<const char*>> refusedLogins = {
      {"인증을 실패했습니다"}, {"롤(role) 없음"},                                     // ko
      {"認証に失敗しました"}, {"ロール\"", "は存在しません"},                          // ja
      {"认证失败"}, {"角色 \"", "不存在"},                                             // zh_CN
      {"authentifizierung für benutzer"}, {"rolle »", "existiert nicht"},               // de
      {"falló para el usuario"}, {"no existe el rol"},                                  // es
      {"chouée pour l'utilisateur"}, {"chec de l'authentification"}, {"le rôle « ", "n'existe pas"}, // fr
  };
  // All marks of one inner list must occur together. The phrases have to be written as lower()
  // leaves them, which is why "chouée" and "chec" start after an accented letter that may be a
  // capital.
  for (const auto& marks : refusedLogins)
    if (std::all_of(marks.begin(), marks.end(), has)) return "DB_AUTH_FAILED";
  if (has("could not connect") || has("connection refused") || has("timeout expired") || has("no route to host") ||
      has("can't connect") || has("lost connection") || has("network is unreachable") || has("connection timed out") ||
      has("unknown mysql server host") || has("could not translate host"))
    return "DB_UNREACHABLE";
  return "DB_FETCH_FAILED";
}

std::string scrubbedLine(std::string_view err, const std::vector<std::string>& secrets) {
  std::string line;
  std::size_t start = 0;
  while (start < err.size() && line.empty()) {
    const std::size_t end = std::min(err.find('\n', start), err.size());
    line = std::string(err.substr(start, end - start));
    start = end + 1;
    // Blanking control characters before trimming makes a line of nothing else count as empty, so
    // the search goes on to the next line.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    line.erase(0, line.find_first_not_of(" \t\r"));
    line.erase(line.find_last_not_of(" \t\r") + 1);
  }
  for (const std::string& secret : secrets) {
    // An empty string is found at every position, so the replacement loop would never end.
    if (secret.empty()) continue;
    for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at))
      line.replace(at, secret.size(), "…");
  }
  // The cut follows the replacements, because a secret split at byte 300 would no longer match.
  // Trailing continuation bytes and then their lead byte are dropped, so a multibyte character at
  // the end goes even when it was whole.
  if (line.size() > 300) {
    line.resize(300);
    // Not inside a character's bytes.
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
    if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();
  }
  return line;
}

// "Distrib" is tried first, so a different number earlier in the line does not win: with "Distrib
// 10.11.19" the result ends in 10.11.19. The general pattern needs at least one dot, so a bare
// integer is not taken as a version.
std::string toolVersion(std::string_view tool, std::string_view versionLine) {
  static const std::regex distrib(R"(Distrib\s+([0-9]+(?:\.[0-9]+)*))");
  static const std::regex number(R"(([0-9]+(?:\.[0-9]+)+))");
  const std::string line(versionLine);
  std::smatch m;
  if (std::regex_search(line, m, distrib) || std::regex_search(line, m, number)) return std::string(tool) + " " + m[1].str();
  return std::string(tool);
}

} // namespace server
