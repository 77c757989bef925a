#include "Downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A regular file reached without following a link at any step below the folder.
bool plainFile(const std::filesystem::path& path, bool inSubfolder) {
  struct stat st {};
  if (inSubfolder) {
    if (::lstat(path.parent_path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool isDownload(std::string_view target) { return target.rfind("/download/", 0) == 0; }

std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view target) {
  if (!isDownload(target)) return std::nullopt;
  std::string_view rest = target.substr(std::string_view("/download/").size());
  if (const auto query = rest.find('?'); query != std::string_view::npos) rest = rest.substr(0, query);
  bool cli = false;
  if (rest.rfind("cli/", 0) == 0) {
    cli = true;
    rest = rest.substr(4);
  }
  if (!validName(rest)) return std::nullopt;
  const std::filesystem::path path = cli ? folder / "cli" / std::string(rest) : folder / std::string(rest);
  if (!plainFile(path, cli)) return std::nullopt;
  return path;
}

} // namespace server::Downloads
