#include "Words.h"

#include "Particles.h"
#include "Plurals.h"

#include <cstdlib>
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

bool readIndex(const std::string& digits, size_t count, size_t& index) {
  if (digits.empty() || digits.size() > 9) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  index = static_cast<size_t>(std::strtoul(digits.c_str(), nullptr, 10));
  return index < count;
}
} // namespace

void setWordTable(const Json& words, const std::string& lang) {
  table().clear();
  language() = "ko";
  if (!words.is_object()) return;
  for (const auto& [key, value] : words.items())
    if (!value.is_string()) return;
  for (const auto& [key, value] : words.items()) table()[key] = value.get<std::string>();
  language() = lang;
}

std::string L(const std::string& text, const std::vector<std::string>& args) {
  const auto hit = table().find(text);
  std::string out = hit != table().end() ? hit->second : text.substr(0, text.find("@@"));
  if (args.empty() || out.find('{') == std::string::npos) return withParticles(out);
  std::string filled;
  size_t at = 0;
  while (at < out.size()) {
    const size_t open = out.find('{', at);
    if (open == std::string::npos) {
      filled += out.substr(at);
      break;
    }
    filled += out.substr(at, open - at);
    const size_t close = out.find('}', open);
    size_t index = 0;
    std::string_view forms;
    const std::string inside = close != std::string::npos ? out.substr(open + 1, close - open - 1) : std::string();
    if (close != std::string::npos && readIndex(inside, args.size(), index)) {
      filled += args[index];
      at = close + 1;
    } else if (close != std::string::npos && pluralPlaceholder(inside, index, forms) && index < args.size()) {
      filled += pluralForm(language(), args[index], forms);
      at = close + 1;
    } else {
      filled += '{';
      at = open + 1;
    }
  }
  return withParticles(filled);
}

} // namespace kestrova
