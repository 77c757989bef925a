#pragma once
// The published builds: GET (or HEAD) /download/<name> and /download/cli/<name> answer a regular
// file of the downloads folder (or its cli/ folder) as it is, streamed from disk. Names are one
// path segment of [A-Za-z0-9][A-Za-z0-9._-]*; links are never followed; anything else is 404.
#include <filesystem>
#include <string_view>

namespace server::Downloads {

// The regular file a request target names under the folder, opened for reading; -1 when there is
// none. Every step below the folder is opened relative to the one before and never through a
// link (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the kernel has it, openat with
// O_NOFOLLOW otherwise), so that no check can be raced: what is opened is what was judged.
int open(const std::filesystem::path& folder, std::string_view target);
// Whether the target is under /download/ at all.
bool isDownload(std::string_view target);

} // namespace server::Downloads
