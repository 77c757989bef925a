// Assistant jobs on two server processes of one PostgreSQL store (two Apps of this process on the
// same store and data folder): a job runs on whichever process has room, once, and the limits
// count every process; the jobs of a process that is gone run again elsewhere or end as stopped.
#include "AiFixture.h"
#include "JobQueue.h"
#include "ProcessLife.h"

#include <map>
#include <set>

using nlohmann::json;

namespace {

class SharedJobs : public AiFixture {
public:
  void SetUp() override {
    if (!server::testOnPostgres()) GTEST_SKIP() << "jobs are handed between processes only on PostgreSQL";
  }
  void TearDown() override {
    if (!secondServed) return;
    secondServed->stop();
    secondServing.join();
  }

  // Both processes anew with these limits (each process runs `perProcess` at most).
  void startBoth(int perProcess, int perMember) {
    options.aiJobs = perProcess;
    options.aiJobsPerMember = perMember;
    restart();
    second = std::make_unique<server::App>(options, [this] { return now; });
    secondServed = std::make_unique<server::HttpServer>(*second, options);
    secondPort = secondServed->listen();
    secondServing = std::thread([this] { secondServed->run(); });
    firstPort = port;
  }

  // Questions that are held until release; any other is answered "ok" at once.
  void holdQuestions(std::set<std::string> held) {
    provider.script([held](const json& body) {
      using Step = ChatProviderDouble::Step;
      const auto ok = ChatProviderDouble::piece(ChatProviderDouble::Dialect::ollama, "ok") +
                      ChatProviderDouble::end(ChatProviderDouble::Dialect::ollama, "m");
      ChatProviderDouble::Script s{200, {}};
      if (held.count(body["messages"].back()["content"].get<std::string>())) s.steps.push_back({Step::hold});
      s.steps.push_back({Step::chunk, ok});
      return s;
    });
  }

  // The process that claimed the job.
  std::string claimedBy(const std::string& jobId) {
    auto lock = app->db().lock();
    auto s = app->db().prepare("SELECT claimed_by FROM queued_jobs WHERE id = ?");
    s.bind(1, jobId);
    return s.step() ? s.maybeText(0).value_or("") : "";
  }

  // How many times the provider was asked each question.
  std::map<std::string, int> asked() {
    std::map<std::string, int> out;
    for (const auto& seen : provider.seen()) {
      if (seen.body.is_object() && seen.body.contains("messages")) ++out[seen.body["messages"].back()["content"].get<std::string>()];
    }
    return out;
  }

  Reply startOn(unsigned short at, const Caller& who, const std::string& question) {
    port = at;
    Reply r = post(who, "/ai/chat/jobs", ask(question));
    port = firstPort;
    return r;
  }

  std::unique_ptr<server::App> second;
  std::unique_ptr<server::HttpServer> secondServed;
  std::thread secondServing;
  unsigned short firstPort = 0, secondPort = 0;
};

} // namespace

TEST_F(SharedJobs, AJobRunsOnTheProcessWithRoomAndOnceOnly) {
  startBoth(1, 2);
  holdQuestions({"1", "2", "3"});
  const Reply a = startOn(firstPort, owner, "1");
  ASSERT_TRUE(a.ok()) << a.code;
  // One process runs all it may: the other takes the next job asked of the first.
  const Reply b = startOn(firstPort, other, "2");
  ASSERT_TRUE(b.ok()) << b.code;
  const std::string jobA = a.data["jobId"], jobB = b.data["jobId"];
  EXPECT_EQ((std::set<std::string>{claimedBy(jobA), claimedBy(jobB)}),
            (std::set<std::string>{app->db().origin(), second->db().origin()}));
  // Both run all they may: busy, whichever process is asked.
  for (const unsigned short at : {firstPort, secondPort}) {
    const Reply full = startOn(at, owner, "3");
    EXPECT_EQ(full.status, 429);
    EXPECT_EQ(full.code, "AI_BUSY");
  }
  provider.release();
  EXPECT_EQ(follow(owner, jobA).answer["reply"], "ok");
  // Followed through the process that took the request, though the other ran it.
  EXPECT_EQ(follow(other, jobB).answer["reply"], "ok");
  EXPECT_EQ(asked(), (std::map<std::string, int>{{"1", 1}, {"2", 1}}));
  // A refused job left nothing behind for a process to run later.
  auto lock = app->db().lock();
  auto s = app->db().prepare("SELECT COUNT(*) FROM ai_jobs");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(0), 2);
}

TEST_F(SharedJobs, AMembersJobsAreCountedOnEveryProcess) {
  startBoth(2, 1);
  holdQuestions({"1"});
  const Reply a = startOn(firstPort, owner, "1");
  ASSERT_TRUE(a.ok()) << a.code;
  const Reply again = startOn(secondPort, owner, "2");
  EXPECT_EQ(again.status, 429);
  EXPECT_EQ(again.code, "AI_TOO_MANY_JOBS");
  // Another member may, on either process.
  const Reply theirs = startOn(secondPort, other, "2");
  ASSERT_TRUE(theirs.ok()) << theirs.code;
  provider.release();
  EXPECT_EQ(follow(owner, a.data["jobId"]).answer["reply"], "ok");
  // Ended, the member's job no longer counts.
  const Reply next = startOn(secondPort, owner, "3");
  ASSERT_TRUE(next.ok()) << next.code;
  EXPECT_EQ(follow(owner, next.data["jobId"]).answer["reply"], "ok");
}

TEST_F(SharedJobs, JobsAskedOfBothProcessesAtOnceEachRunOnce) {
  startBoth(4, 10);
  holdQuestions({});
  std::vector<std::string> jobs(8);
  std::vector<std::thread> askers;
  for (int t = 0; t < 2; ++t) {
    askers.emplace_back([&, t] {
      for (int i = t; i < 8; i += 2) {
        const Reply r = startOn(t == 0 ? firstPort : secondPort, i % 4 < 2 ? owner : other, std::to_string(i));
        if (r.ok()) jobs[std::size_t(i)] = r.data["jobId"];
      }
    });
  }
  for (auto& t : askers) t.join();
  std::map<std::string, int> once;
  for (int i = 0; i < 8; ++i) {
    ASSERT_FALSE(jobs[std::size_t(i)].empty()) << i;
    EXPECT_EQ(follow(i % 4 < 2 ? owner : other, jobs[std::size_t(i)]).answer["reply"], "ok") << i;
    once[std::to_string(i)] = 1;
  }
  EXPECT_EQ(asked(), once);
}

TEST_F(SharedJobs, TheJobsOfAProcessThatIsGoneRunAgainOrEndStopped) {
  startBoth(2, 4);
  holdQuestions({});
  // A process that claimed two jobs and died; nobody holds its lock. It had written part of the
  // second job's reply.
  const std::string dead = "00000000000000fd";
  const auto write = [&](const std::string& id, const std::string& question, const std::string& reply) {
    const json payload = {{"ask", ask(question)}, {"kept", {{"chat", nullptr}, {"messages", ask(question)["messages"]}}}};
    auto lock = app->db().lock();
    app->db().prepare("INSERT INTO ai_jobs (id, member_id, started_at, reply) VALUES (?, ?, ?, ?)")
        .bind(1, id).bind(2, owner.member.id).bind(3, now).bind(4, reply).run();
    app->db().prepare("INSERT INTO queued_jobs (id, kind, member_id, payload, queued_at, queued_by, claimed_by) "
                      "VALUES (?, 'ai', ?, ?, ?, ?, ?)")
        .bind(1, id).bind(2, owner.member.id).bind(3, payload.dump()).bind(4, now).bind(5, dead).bind(6, dead).run();
  };
  write("00aa", "again", "");
  write("00bb", "half", "반쯤 쓴 답");
  // The processes that live hold their locks: only the dead one's jobs move.
  EXPECT_EQ(second->jobs().dropGone(), 2u);
  EXPECT_EQ(app->jobs().dropGone(), 0u);
  EXPECT_EQ(follow(owner, "00aa").answer["reply"], "ok");
  const Followed half = follow(owner, "00bb");
  EXPECT_EQ(half.failure.code, "AI_STOPPED");
  EXPECT_EQ(asked(), (std::map<std::string, int>{{"again", 1}}));
  const std::string ranOn = claimedBy("00aa");
  EXPECT_TRUE(ranOn == app->db().origin() || ranOn == second->db().origin()) << ranOn;
}
