#pragma once
// The rules of reading a live database's DDL for a member, kept apart from the running of the
// tools so that each can be checked alone: which addresses the operator lets the server connect
// to, which names may reach a tool, how they are quoted for it, how the password is handed over
// (a file only the tool reads, never its command line or environment), and what a tool's
// failure means.
#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Whether an address is one that is refused unless listed by address: loopback, link-local (the
// cloud metadata service with it), unspecified, multicast or local-use NAT64 (64:ff9b:1::/48);
// IPv4 inside IPv6 (mapped, translated, NAT64 64:ff9b::/96) judged as IPv4.
bool guardedAddress(const boost::asio::ip::address& address);

// The operator's --db-fetch-allow list: host names, addresses and networks (CIDR).
class DbAllowList {
public:
  // Each entry one or more comma-separated items; throws std::invalid_argument for a broken one.
  static DbAllowList parse(const std::vector<std::string>& entries);
  bool empty() const { return names_.empty() && networks_.empty(); }
  // Whether the host is listed by name (case aside).
  bool names(std::string_view host) const;
  // The address to connect to when every address the host resolved to is allowed: inside a
  // listed network or address, or the host itself listed by name and the address not guarded.
  // None when any address is refused (or there is none).
  std::optional<boost::asio::ip::address> pick(std::string_view host,
                                               const std::vector<boost::asio::ip::address>& resolved) const;

private:
  struct Network {
    boost::asio::ip::address base;
    unsigned prefix;
  };
  std::vector<std::string> names_; // lower case
  std::vector<Network> networks_;
};

// A name that may reach a tool: 1 to 128 characters, no control characters, not starting with
// "-" (it would read as an option).
bool fetchableName(std::string_view name);
// A password that fits the tools' password files: no control characters.
bool acceptablePassword(std::string_view password);

// libpq's conninfo value quoting: '…' with backslash and quote escaped.
std::string conninfoValue(std::string_view value);
// The conninfo of one connection: the checked address (never a name to resolve again), port,
// database, user and a 10-second connection limit.
std::string conninfo(const std::string& address, int port, std::string_view database, std::string_view user);
// A pg_dump pattern that matches exactly this schema name: double-quoted, quotes doubled.
std::string schemaPattern(std::string_view schema);
// The one line of a 0600 password file for libpq, matching any host, port, database and user.
std::string pgpassLine(std::string_view password);
// The [client] group of a MariaDB option file that carries the password.
std::string clientOptionFile(std::string_view password);

// The code of a failed tool from its error output: DB_AUTH_FAILED, DB_UNREACHABLE,
// DB_VERSION_UNSUPPORTED or DB_FETCH_FAILED.
std::string failureCode(std::string_view stderrText);
// The tool's first non-empty error line, without any of the secrets or paths given, control
// characters or more than 300 bytes; empty when there is none.
std::string scrubbedLine(std::string_view stderrText, const std::vector<std::string>& secrets);
// "pg_dump 15.18", "mariadb-dump 10.11.19" from the tool's --version line; the tool's name alone
// when the line says no version.
std::string toolVersion(std::string_view tool, std::string_view versionLine);

} // namespace server
