#include "Downloads.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace server::Downloads {
namespace {

bool validName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  if (!alnum(name.front())) return false;
  for (char c : name)
    if (!alnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// One step: `name` (a single component) inside the folder `at`, never through a link.
int openStep(int at, const std::string& name, int flags) {
  open_how how{};
  how.flags = std::uint64_t(flags | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, at, name.c_str(), &how, sizeof how);
  if (fd >= 0) return int(fd);
  // A kernel without openat2, or a sandbox that forbids it: the plain call, the same guarantee
  // for one component.
  if (errno != ENOSYS && errno != EPERM) return -1;
  return ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The name under the folder that a request target asks for ("cli/<name>" or "<name>"), or none.
std::optional<std::string> nameOf(std::string_view target) {
  if (!isDownload(target)) return std::nullopt;
  std::string_view rest = target.substr(std::string_view("/download/").size());
  if (const auto query = rest.find('?'); query != std::string_view::npos) rest = rest.substr(0, query);
  const bool cli = rest.rfind("cli/", 0) == 0;
  if (cli) rest = rest.substr(4);
  if (!validName(rest)) return std::nullopt;
  return (cli ? "cli/" : "") + std::string(rest);
}

} // namespace

bool isDownload(std::string_view target) { return target.rfind("/download/", 0) == 0; }

int open(const std::filesystem::path& folder, std::string_view target) {
  const auto name = nameOf(target);
  if (!name) return -1;
  // The folder itself is the operator's, named on the command line.
  Fd dir{::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return -1;
  std::string file = *name;
  Fd sub;
  if (file.rfind("cli/", 0) == 0) {
    sub.fd = openStep(dir.fd, "cli", O_PATH | O_DIRECTORY);
    if (sub.fd < 0) return -1;
    file = file.substr(4);
  }
  // Not blocking on a FIFO; anything but a regular file is refused below.
  const int fd = openStep(sub.fd >= 0 ? sub.fd : dir.fd, file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never block anyway; the flag only guarded the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

} // namespace server::Downloads
