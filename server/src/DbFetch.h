#pragma once
// POST /db/ddl: the server reads a live database's table structure for a member, as DDL, with the
// database's own dump tool (pg_dump --schema-only, mariadb-dump --no-data), and answers it with
// the tool's name and version and the number of tables the native core reads in it. Off unless
// the operator lists the hosts or networks it may connect to (--db-fetch-allow).
#include "JobQueue.h"
#include "Routes.h"

#include <boost/asio/thread_pool.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server {

Result fetchDdl(App& app, Call& call);

// The reads of a shared store: the process that takes a request queues it and waits for its
// outcome; the process that claims it runs the tool. At most two run in a process at once, and a
// member's one at a time across the processes.
class DbFetches {
public:
  DbFetches();
  // Waits for the reads this process runs.
  ~DbFetches();
  DbFetches(const DbFetches&) = delete;
  DbFetches& operator=(const DbFetches&) = delete;

  // What the queue does with a read (JobQueue::Kind).
  JobQueue::Kind kind(App& app);
  // A read of the queue ended, here or on another process: its waiting request is answered.
  void ended(App& app, const std::string& jobId);

  struct Waiting;
  // Registers the request that waits for the job; `forget` when it gives up.
  std::shared_ptr<Waiting> wait(const std::string& jobId);
  void forget(const std::string& jobId);

private:
  void run(App& app, const ClaimedJob& job);

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Waiting>> waiting_;
  int running_ = 0;
  boost::asio::thread_pool pool_;
};

} // namespace server
