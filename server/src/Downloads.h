#pragma once
// The published builds: GET (or HEAD) /download/<name> and /download/cli/<name> answer a regular
// file of the downloads folder (or its cli/ folder) as it is, streamed from disk. Names are one
// path segment of [A-Za-z0-9][A-Za-z0-9._-]*; links are never followed; anything else is 404.
#include <filesystem>
#include <optional>
#include <string_view>

namespace server::Downloads {

// The file a request target names under the folder, or none.
std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view target);
// Whether the target is under /download/ at all.
bool isDownload(std::string_view target);

} // namespace server::Downloads
