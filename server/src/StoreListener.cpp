/*
 * Keeps one PostgreSQL connection listening on a thread of its own and passes what arrives to
 * heard_. start opens the connection and a pipe, then launches run, which polls both; stop writes
 * to the pipe, joins the thread and only then closes them. While the thread lives, conn_ belongs
 * to it, so it needs no lock.
 */
#include "StoreListener.h"

#include "Database.h"
#include "Log.h"
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace server {

StoreListener::StoreListener(std::string address, std::vector<std::string> channels, Heard heard,
                             std::vector<std::string> onOpen)
    : address_(std::move(address)), channels_(std::move(channels)), onOpen_(std::move(onOpen)), heard_(std::move(heard)) {}

StoreListener::~StoreListener() { stop(); }

bool StoreListener::open() {
  PGconn* conn = nullptr;
  try {
    conn = openPostgres(address_);
  } catch (const DatabaseError& e) {
    logLine("store listener: %s", e.what());
    return false;
  }
  std::vector<std::string> statements;
  // Channel names are the server's own words, never outside input.
  for (const std::string& channel : channels_) statements.push_back("LISTEN " + channel);
  statements.insert(statements.end(), onOpen_.begin(), onOpen_.end());
  for (const std::string& statement : statements) {
    PGresult* r = PQexec(conn, statement.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!ok) {
      logLine("store listener: %s failed: %s", statement.c_str(), PQerrorMessage(conn));
      PQfinish(conn);
      return false;
    }
  }
  conn_ = conn;
  return true;
}

void StoreListener::start() {
  if (thread_.joinable()) return;
  // Opened on the caller's thread, so that a store out of reach is an exception for the caller.
  if (!open()) throw DatabaseError("the store listener cannot reach PostgreSQL");
  if (::pipe(wake_) != 0) throw DatabaseError("the store listener has no pipe");
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void StoreListener::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  const char byte = 0;
  // The byte makes the pipe readable, which ends either poll in run at once instead of after its
  // timeout.
  [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  if (conn_) PQfinish(static_cast<PGconn*>(conn_));
  conn_ = nullptr;
}

void StoreListener::tell(const std::string& channel, const std::string& payload) {
  try {
    // An exception leaving the thread's function would end the process, so a failing handler only
    // costs this one announcement.
    heard_(channel, payload);
  } catch (const std::exception& e) {
    logLine("store listener: %s", e.what());
  }
}

void StoreListener::run() {
  tell("", "");
  while (!stopping_) {
    if (!conn_) {
      if (!open()) {
        // The pause of a second between attempts waits on the pipe, so stop can cut it short.
        pollfd w{wake_[0], POLLIN, 0};
        ::poll(&w, 1, 1000);
        continue;
      }
      tell("", "");
    }
    auto* conn = static_cast<PGconn*>(conn_);
    pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // After five quiet seconds the code below still runs, so a lost connection is looked for
    // without any announcement arriving.
    if (::poll(fds, 2, 5000) < 0) continue;
    if (stopping_) break;
    if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
      logLine("store listener: connection lost, opening it again");
      PQfinish(conn);
      conn_ = nullptr;
      continue;
    }
    while (PGnotify* n = PQnotifies(conn)) {
      // Both strings are copied before PQfreemem releases the memory they point into.
      const std::string channel = n->relname, payload = n->extra;
      PQfreemem(n);
      tell(channel, payload);
    }
  }
}

} // namespace server
