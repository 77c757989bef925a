/*
 * Holds the process-wide word table and language, and translates texts through them. setWordTable
 * replaces both; L looks a text up and fills in its arguments.
 */
#include "Words.h"

#include "Particles.h"
#include "Plurals.h"

#include <map>

namespace kestrova {
namespace {
std::map<std::string, std::string>& table() {
  static std::map<std::string, std::string> words;
  return words;
}

std::string& language() {
  static std::string lang = "ko";
  return lang;
}

} // namespace

void setWordTable(const Json& words, const std::string& lang) {
  table().clear();
  language() = "ko";
  if (!words.is_object()) return;
  // All values are checked before any is stored, so a bad table leaves the Korean texts, not half
  // a translation.
  for (const auto& [key, value] : words.items())
    if (!value.is_string()) return;
  for (const auto& [key, value] : words.items()) table()[key] = value.get<std::string>();
  language() = lang;
}

std::string L(const std::string& text, const std::vector<std::string>& args) {
  const auto hit = table().find(text);
  // The lookup uses the whole text; only the fallback drops the suffix, so an unknown "이름@@column"
  // shows "이름".
  std::string out = hit != table().end() ? hit->second : text.substr(0, text.find("@@"));
  if (args.empty() || out.find('{') == std::string::npos) return withParticles(out);
  return withParticles(fillIn(language(), out, args));
}

} // namespace kestrova
