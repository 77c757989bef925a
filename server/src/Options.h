#pragma once
// The command line: kestrova-server --data DIR --listen HOST:PORT [--store postgresql://...]
// [--tls-cert F --tls-key F]
// [--body-limit BYTES] [--session-days N] [--threads N] [--snapshot-every N] [--snapshot-idle SECONDS]
// [--ai-url URL] [--ai-key-file F] [--ai-model NAME] [--ai-jobs N] [--ai-jobs-per-member N]
// [--ai-keep SECONDS] [--ai-reply-limit UNITS] [--ai-timeout SECONDS] [--ai-allow-host HOST]...
// [--ai-vendor-url URL] [--ai-federation-issuer URL] [--ai-federation-audience TEXT]
// [--ai-federation-token-url URL]
// [--sockets-per-member N] [--socket-queue-bytes BYTES] [--socket-idle SECONDS]
// [--max-connections N] [--downloads DIR]
// [--db-fetch-allow HOST|CIDR,...]... [--db-pg-dump PATH] [--db-mariadb-dump PATH] [--db-fetch-timeout SECONDS]
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct Options {
  std::filesystem::path data;
  // A postgresql:// address: the store is that database, which several server processes may
  // share. Empty: the embedded SQLite file under `data`.
  std::string store;
  std::string host = "127.0.0.1";
  unsigned short port = 0; // 0: any free port; the bound one is printed
  std::optional<std::filesystem::path> tlsCert;
  std::optional<std::filesystem::path> tlsKey;
  std::size_t bodyLimit = 64u << 20;
  std::int64_t sessionTtlMs = 30LL * 24 * 3600 * 1000;
  int threads = 4;
  // A project gets a snapshot every this many revisions, and when idle this long.
  std::int64_t snapshotEvery = 1000;
  std::int64_t snapshotIdleMs = 30'000;
  // The assistant's provider: its address (http only to this machine, https otherwise), the file
  // that holds its key (so that the key never shows in the process list) and the model asked for.
  // No address: assistant jobs are refused.
  std::string aiUrl;
  std::optional<std::filesystem::path> aiKeyFile;
  std::string aiModel;
  // Assistant jobs running at once, server-wide and per member; how long a finished job still
  // answers polls; the longest reply in UTF-16 code units; the longest a job may run.
  int aiJobs = 8;
  int aiJobsPerMember = 2;
  std::int64_t aiKeepMs = 10 * 60'000;
  std::size_t aiReplyLimit = 1'000'000;
  std::int64_t aiTimeoutMs = 10 * 60'000;
  // Hosts a member's own provider may be on although they resolve inside the server's networks
  // (a model server on this machine or the office's network).
  std::vector<std::string> aiAllowHosts;
  // The model vendor's API address: providers on its domain speak its Messages API.
  std::string aiVendorUrl = "https://api.anthropic.com";
  // Identity federation with the vendor: the issuer and audience of the server's identity tokens
  // and the vendor's token endpoint. Without them federated providers cannot be used.
  std::string aiFederationIssuer;
  std::string aiFederationAudience;
  std::string aiFederationTokenUrl;
  // Live and notice sockets: how many one member may hold open, how many bytes may wait for a
  // socket's reader before it is closed, and how long a socket may stay silent (clients ping
  // every 25 seconds).
  int socketsPerMember = 8;
  std::size_t socketQueueBytes = 8u << 20;
  std::int64_t socketIdleMs = 90'000;
  // Connections (sockets included) open at once; those past it are refused with 503. 0: as many
  // as the process's file-descriptor limit leaves room for.
  int maxConnections = 0;
  // Where the published builds lie: GET /download/<name> and /download/cli/<name> serve its files
  // (and its cli/ folder's) as they are. None: those paths are not found.
  std::optional<std::filesystem::path> downloads;
  // Live database reads (POST /db/ddl): the hosts, addresses and networks the server may connect
  // to (none: the route is off), the dump tools and the longest a read may run.
  std::vector<std::string> dbFetchAllow;
  std::filesystem::path pgDump = "/usr/bin/pg_dump";
  std::filesystem::path mariadbDump = "/usr/bin/mariadb-dump";
  std::int64_t dbFetchTimeoutMs = 60'000;
};

class UsageError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

Options parseOptions(const std::vector<std::string>& args);
const char* usage();

} // namespace server
