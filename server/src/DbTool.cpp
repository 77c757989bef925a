/*
 * Runs one external program with a given argument list and environment, collects its output and
 * error text through two pipes, and reports how it ended. The program leads its own process group,
 * and every path after a successful spawn goes through reap, so neither it nor a child left in
 * that group outlives the call. One deadline covers both the reading and the wait for the exit.
 */
#include "DbTool.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace server {

namespace {

// Owns both descriptors; -1 marks an end that is not open. Whoever closes an end early must set it
// to -1, or the destructor closes that number again.
struct Pipe {
  int read = -1, write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

bool makePipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read = fds[0];
  p.write = fds[1];
  return true;
}

// Kills the tool's whole group (whatever it started goes with it), then reaps the tool. The group
// is killed while the tool is not yet reaped, so its id cannot have passed to another process.
int reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  // A signal to the server can interrupt the wait; giving up then would leave a zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

} // namespace

ToolResult runTool(const ToolRun& run) {
  ToolResult result;
  if (run.argv.empty()) return result;
  struct stat st{};
  // The path must name a regular file, since a directory can pass the X_OK test too.
  if (::stat(run.argv[0].c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(run.argv[0].c_str(), X_OK) != 0) {
    result.end = ToolResult::End::missing;
    return result;
  }
  Pipe out, err;
  if (!makePipe(out) || !makePipe(err)) return result;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The pipe ends are close-on-exec, but dup2 copies are not, so the tool keeps just descriptors 1
  // and 2 of them.
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // Nothing of the server (sockets, the database, key files) is inherited.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // A blocked or ignored signal would otherwise carry over into the tool across exec.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Group 0 makes the tool the leader of a new group whose id is its pid, which the negative pid
  // in reap relies on.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Both arrays borrow the strings of run and must end with a null pointer.
  std::vector<char*> argv, envp;
  for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : run.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, run.argv[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out.write);
  // With a write end still open here, the reads below would never see the end of the stream.
  out.write = -1;
  ::close(err.write);
  err.write = -1;
  if (spawned != 0) {
    result.end = spawned == ENOENT || spawned == EACCES ? ToolResult::End::missing : ToolResult::End::failed;
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + run.wallClock;
  bool outOpen = true, errOpen = true;
  char buffer[65536];
  while (outOpen || errOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      reap(pid);
      result.end = ToolResult::End::timedOut;
      return result;
    }
    // poll skips a negative descriptor and leaves its revents at 0, so a closed stream is not read
    // again.
    pollfd fds[2] = {{outOpen ? out.read : -1, POLLIN, 0}, {errOpen ? err.read : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, int(std::min<std::int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) {
      reap(pid);
      return result;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
        continue;
      }
      if (i == 0) {
        // Exactly outMost bytes are still accepted; one more discards everything, so a truncated
        // dump is never returned as output.
        if (result.out.size() + std::size_t(n) > run.outMost) {
          reap(pid);
          result.out.clear();
          result.end = ToolResult::End::tooLarge;
          return result;
        }
        result.out.append(buffer, std::size_t(n));
      } else if (result.err.size() < run.errMost) {
        // Error text past errMost is read but dropped, because a full pipe would block the tool.
        // With 10 bytes of room, a read of 100 adds 10.
        result.err.append(buffer, std::min(std::size_t(n), run.errMost - result.err.size()));
      }
    }
  }
  // Both streams closed: the tool is ending, though it may still hang on; the clock still holds.
  for (;;) {
    // Zeroed because waitid also returns 0 when nothing has ended yet; si_pid then stays 0 and the
    // test below fails.
    siginfo_t info{};
    // Seen ended but not reaped yet: the group is still ours to kill.
    const int seen = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (seen == 0 && info.si_pid == pid) {
      const int status = reap(pid);
      result.end = ToolResult::End::exited;
      // Death by a signal is reported as in a shell: SIGKILL, number 9, gives 137.
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      return result;
    }
    if (seen < 0 && errno != EINTR) {
      reap(pid);
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      reap(pid);
      result.end = ToolResult::End::timedOut;
      return result;
    }
    ::usleep(10'000);
  }
}

} // namespace server
