/*
 * Looks up Korean source texts in per-language JSON tables and fills in their arguments. The first
 * lookup loads all the tables; after that they are only read, so lookups need no lock. A text
 * without a translation stays Korean.
 */
#include "WordBook.h"

#include "Plurals.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace server {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view languages[] = {"en", "ja", "zh-Hans", "zh-Hant", "es", "fr", "de", "pt-BR", "vi"};

// The folder the tables are read from: KESTROVA_WORDS when set, else Core beside the executable.
std::filesystem::path folder() {
  if (const char* env = std::getenv("KESTROVA_WORDS"); env && *env) return env;
  // With the error code a failing read_symlink does not throw; the empty path then leaves every
  // table out.
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path() / "Core";
}

// A JSON object of strings, else nothing: a table is data, never evaluated.
Table load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) return {};
  Table table;
  for (const auto& [key, value] : doc.items()) {
    // One value that is not a string discards the whole table, not just its entry.
    if (!value.is_string()) return {};
    table.emplace(key, value.get<std::string>());
  }
  return table;
}

const std::map<std::string_view, Table>& tables() {
  static std::once_flag once;
  static std::map<std::string_view, Table> all;
  std::call_once(once, [] {
    const auto dir = folder();
    if (dir.empty()) return;
    // A file that is missing or malformed still gets an entry, an empty one, and is not tried
    // again while the process runs.
    for (const std::string_view lang : languages) all.emplace(lang, load(dir / (std::string(lang) + ".json")));
  });
  return all;
}

} // namespace

std::optional<std::string> translated(std::string_view lang, const std::string& korean) {
  const auto& all = tables();
  const auto table = all.find(lang);
  if (table == all.end()) return std::nullopt;
  const auto entry = table->second.find(korean);
  if (entry == table->second.end()) return std::nullopt;
  return entry->second;
}

std::string inLanguage(std::string_view lang, const std::string& korean, std::initializer_list<std::string> args) {
  // lang goes to fillIn even when the text fell back to Korean.
  return kestrova::fillIn(lang, translated(lang, korean).value_or(korean), std::vector<std::string>(args));
}

} // namespace server
