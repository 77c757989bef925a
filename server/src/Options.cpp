/*
 * Turns the argument list into an Options value, or throws a UsageError whose text names the flag
 * at fault. parseOptions starts from the defaults and walks the arguments in pairs, a flag and
 * then its value, checking and converting each value as it is met. Numbers go through one
 * range-checked helper, and times given in days or seconds are stored as milliseconds. A flag
 * given again replaces its earlier value, except the two that collect into lists. What depends on
 * several flags is checked after the loop, since flags may come in any order.
 */
#include "Options.h"

#include "Database.h"
#include "DbFetchRules.h"
#include "HttpChatProvider.h"

#include <charconv>

namespace server {
namespace {

// The whole text must be one decimal number between low and high, both included. from_chars skips
// no spaces and takes no plus sign, so " 5" and "+5" fail at once, while "8x" parses as 8 but
// leaves end short of the text's end. A number too big for T, such as 70000 for the port's
// unsigned short, comes back as an error rather than wrapped.
template <typename T>
T number(const std::string& flag, const std::string& text, T low, T high) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(flag + ": not a number in range: " + text);
  }
  return value;
}

} // namespace

// The adjacent literals join into one static string, so the caller frees nothing. The list is kept
// by hand: an option added to parseOptions has to be added here too.
const char* usage() {
  return "usage: kestrova-server --data DIR --listen HOST:PORT [--store postgresql://...]\n"
         "                       [--tls-cert FILE --tls-key FILE]\n"
         "                       [--body-limit BYTES] [--session-days N] [--threads N]\n"
         "                       [--snapshot-every N] [--snapshot-idle SECONDS]\n"
         "                       [--ai-url URL] [--ai-key-file FILE] [--ai-model NAME]\n"
         "                       [--ai-jobs N] [--ai-jobs-per-member N] [--ai-keep SECONDS]\n"
         "                       [--ai-reply-limit UNITS] [--ai-timeout SECONDS] [--ai-allow-host HOST]...\n"
         "                       [--ai-vendor-url URL] [--ai-federation-issuer URL]\n"
         "                       [--ai-federation-audience TEXT] [--ai-federation-token-url URL]\n"
         "                       [--sockets-per-member N] [--socket-queue-bytes BYTES] [--socket-idle SECONDS]\n"
         "                       [--max-connections N] [--downloads DIR]\n"
         "                       [--db-fetch-allow HOST|CIDR,...]... [--db-pg-dump PATH]\n"
         "                       [--db-mariadb-dump PATH] [--db-fetch-timeout SECONDS]\n";
}

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  bool listen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // There are no bare switches: every flag takes the next argument as its value. This is checked
    // before the flag's name, so an unknown flag in last place is reported as missing its value.
    if (i + 1 >= args.size()) throw UsageError(flag + ": missing value");
    const std::string& value = args[++i];
    if (flag == "--data") {
      o.data = value;
    } else if (flag == "--listen") {
      // The last colon divides host from port, so an IPv6 host keeps its own: "[::1]:8080" gives
      // "[::1]" and "8080", and the brackets then come off to leave "::1". A colon in first place
      // would mean an empty host and is refused.
      const auto colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0) throw UsageError("--listen: expected HOST:PORT");
      std::string host = value.substr(0, colon);
      if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
      o.host = host;
      // An empty port, as in "localhost:", fails in number(), while 0 is allowed. The host and
      // port have defaults that cannot show whether the flag was given, hence the separate listen
      // mark.
      o.port = number<unsigned short>(flag, value.substr(colon + 1), 0, 65535);
      listen = true;
    } else if (flag == "--store") {
      if (!isPostgresAddress(value)) throw UsageError("--store: expected a postgresql:// address");
      o.store = value;
    } else if (flag == "--tls-cert") {
      o.tlsCert = value;
    } else if (flag == "--tls-key") {
      o.tlsKey = value;
    } else if (flag == "--body-limit") {
      o.bodyLimit = number<std::size_t>(flag, value, 1024, std::size_t(1) << 34);
    } else if (flag == "--session-days") {
      // The explicit 64-bit type carries the multiplication too: 3650 days are 315,360,000,000 ms,
      // far beyond a 32-bit int.
      o.sessionTtlMs = number<std::int64_t>(flag, value, 1, 3650) * 24 * 3600 * 1000;
    } else if (flag == "--threads") {
      o.threads = number<int>(flag, value, 1, 64);
    } else if (flag == "--snapshot-every") {
      o.snapshotEvery = number<std::int64_t>(flag, value, 1, 1'000'000);
    } else if (flag == "--snapshot-idle") {
      o.snapshotIdleMs = number<std::int64_t>(flag, value, 1, 86'400) * 1000;
    } else if (flag == "--ai-url") {
      // Parsed only to check it; the address is stored as the text that was given.
      if (!parseProviderUrl(value)) throw UsageError("--ai-url: only http to this machine, or https, without user information");
      o.aiUrl = value;
    } else if (flag == "--ai-key-file") {
      o.aiKeyFile = value;
    } else if (flag == "--ai-model") {
      o.aiModel = value;
    } else if (flag == "--ai-jobs") {
      o.aiJobs = number<int>(flag, value, 1, 256);
    } else if (flag == "--ai-jobs-per-member") {
      o.aiJobsPerMember = number<int>(flag, value, 1, 256);
    } else if (flag == "--ai-keep") {
      o.aiKeepMs = number<std::int64_t>(flag, value, 1, 86'400) * 1000;
    } else if (flag == "--ai-reply-limit") {
      o.aiReplyLimit = number<std::size_t>(flag, value, 1, 100'000'000);
    } else if (flag == "--ai-timeout") {
      o.aiTimeoutMs = number<std::int64_t>(flag, value, 1, 86'400) * 1000;
    } else if (flag == "--ai-allow-host") {
      if (value.empty()) throw UsageError("--ai-allow-host: empty host");
      // Each use of the flag adds one host to those before it.
      o.aiAllowHosts.push_back(value);
    } else if (flag == "--ai-vendor-url") {
      if (!parseProviderUrl(value)) throw UsageError("--ai-vendor-url: only http to this machine, or https");
      o.aiVendorUrl = value;
    } else if (flag == "--ai-federation-issuer") {
      o.aiFederationIssuer = value;
    } else if (flag == "--ai-federation-audience") {
      o.aiFederationAudience = value;
    } else if (flag == "--ai-federation-token-url") {
      if (!parseProviderUrl(value)) throw UsageError("--ai-federation-token-url: only http to this machine, or https");
      o.aiFederationTokenUrl = value;
    } else if (flag == "--sockets-per-member") {
      o.socketsPerMember = number<int>(flag, value, 1, 10'000);
    } else if (flag == "--socket-queue-bytes") {
      o.socketQueueBytes = number<std::size_t>(flag, value, 1024, std::size_t(1) << 32);
    } else if (flag == "--socket-idle") {
      o.socketIdleMs = number<std::int64_t>(flag, value, 1, 86'400) * 1000;
    } else if (flag == "--downloads") {
      o.downloads = value;
    } else if (flag == "--max-connections") {
      o.maxConnections = number<int>(flag, value, 1, 1'000'000);
    } else if (flag == "--db-fetch-allow") {
      // The parsed list is thrown away: parsing here makes a bad entry stop the start with the
      // flag named in the message. The text is kept whole, so a value with several comma-separated
      // entries stays one element of dbFetchAllow.
      try {
        DbAllowList::parse({value});
      } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--db-fetch-allow: ") + e.what());
      }
      o.dbFetchAllow.push_back(value);
    } else if (flag == "--db-pg-dump") {
      o.pgDump = value;
    } else if (flag == "--db-mariadb-dump") {
      o.mariadbDump = value;
    } else if (flag == "--db-fetch-timeout") {
      o.dbFetchTimeoutMs = number<std::int64_t>(flag, value, 1, 3600) * 1000;
    } else {
      throw UsageError("unknown option " + flag);
    }
  }
  // An empty value, as in --data "", is refused here just like a missing flag.
  if (o.data.empty()) throw UsageError("--data is required");
  if (!listen) throw UsageError("--listen is required");
  // Both or neither may be given; one alone makes the two has_value() answers differ.
  if (o.tlsCert.has_value() != o.tlsKey.has_value()) throw UsageError("--tls-cert and --tls-key go together");
  return o;
}

} // namespace server
