/*
 * Writes a JSON value as block-style YAML. write lays out the entries of a collection and value
 * places what follows each key or dash, the two calling each other down the tree. Strings and keys
 * stay bare when yamlPlainSafe allows it and are double-quoted otherwise.
 */
#include "YamlText.h"

#include <set>

namespace kestrova {
namespace {

// Words that YAML 1.1 or 1.2 readers turn into booleans or null.
bool specialWord(const std::string& text) {
  static const std::set<std::string> words = {"true", "false", "yes", "no", "on", "off", "y", "n", "null", "~"};
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return words.count(lower) != 0 || lower == ".nan" || lower == ".inf" || lower == "-.inf" || lower == "+.inf";
}

// Characters that break a line or hide in a double-quoted scalar: written as escapes.
std::string quoted(const std::string& text) {
  // A JSON string is also a valid double-quoted YAML scalar. Non-ASCII text stays readable, and
  // invalid UTF-8 is replaced instead of throwing.
  std::string out = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  const struct {
    const char* raw;
    const char* escape;
  } specials[] = {{"\xC2\x85", "\\N"}, {"\xE2\x80\xA8", "\\L"}, {"\xE2\x80\xA9", "\\P"}, {"\xEF\xBB\xBF", "\\uFEFF"}};
  for (const auto& s : specials) {
    const std::string raw = s.raw;
    for (size_t at = out.find(raw); at != std::string::npos; at = out.find(raw, at)) {
      out.replace(at, raw.size(), s.escape);
      at += std::string(s.escape).size();
    }
  }
  return out;
}

template <typename J> std::string scalar(const J& v) {
  if (v.is_string()) {
    const std::string& s = v.template get_ref<const std::string&>();
    return yamlPlainSafe(s) ? s : quoted(s);
  }
  if (v.is_null()) return "null";
  return v.dump(-1, ' ', false, J::error_handler_t::replace);
}

template <typename J> bool nested(const J& v) { return (v.is_object() || v.is_array()) && !v.empty(); }

template <typename J> std::string emptyOf(const J& v) { return v.is_object() ? "{}" : "[]"; }

template <typename J> void write(const J& v, size_t indent, std::string& out);

// One entry's value after "key:" or "-": scalars and empty collections on the same line,
// non-empty collections on the following lines.
template <typename J> void value(const J& v, size_t indent, std::string& out, bool afterDash) {
  if (!nested(v)) {
    out += " " + ((v.is_object() || v.is_array()) ? emptyOf(v) : scalar(v)) + "\n";
    return;
  }
  if (afterDash) {
    // The first line of a nested collection shares the dash's line.
    std::string inner;
    write(v, indent, inner);
    // inner begins with indent spaces, which the dash and its blank stand in for. [{"a":1,"b":2}]
    // at indent 2 gives "  a: 1", cut to "a: 1" after "- ", while "  b: 2" keeps its spaces and
    // lines up. The collection is not empty here, so inner is long enough to cut.
    out += " " + inner.substr(indent);
    return;
  }
  out += "\n";
  write(v, indent, out);
}

template <typename J> void write(const J& v, size_t indent, std::string& out) {
  const std::string pad(indent, ' ');
  if (v.is_object()) {
    for (const auto& [key, item] : v.items()) {
      out += pad + (yamlPlainSafe(key) ? key : quoted(key)) + ":";
      // A list under a key keeps the key's own indent, as its dashes already set it apart; an
      // object goes two deeper.
      value(item, item.is_array() ? indent : indent + 2, out, false);
    }
  } else if (v.is_array()) {
    for (const J& item : v) {
      out += pad + "-";
      value(item, indent + 2, out, true);
    }
  }
}

} // namespace

bool yamlPlainSafe(const std::string& s) {
  // Answering false costs only a pair of quotes, so doubtful texts are refused.
  if (s.empty() || specialWord(s)) return false;
  const unsigned char first = static_cast<unsigned char>(s[0]);
  if (std::string("-?:,[]{}#&*!|>'\"%@`=~").find(static_cast<char>(first)) != std::string::npos) return false;
  // Could be read as a number or a date: "2024" must stay a string. A leading minus is caught by
  // the list above.
  if ((first >= '0' && first <= '9') || first == '+' || first == '.' || first == ' ') return false;
  if (s.back() == ' ' || s.back() == ':') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // Only a colon before a space splits key from value: "a:b" stays bare, "a: b" is quoted.
    // Likewise below, "a#b" stays bare but "a #b" would begin a comment.
    if (c == ':' && i + 1 < s.size() && s[i + 1] == ' ') return false;
    if (c == '#' && i > 0 && s[i - 1] == ' ') return false;
    if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',') return false;
    // From here on, the characters that quoted writes as escapes; they must be refused so that
    // they get there.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return false;
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
      return false;
    if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBB &&
        static_cast<unsigned char>(s[i + 2]) == 0xBF)
      return false;
  }
  return true;
}

template <typename J> std::string document(const J& v) {
  if (!nested(v)) return ((v.is_object() || v.is_array()) ? emptyOf(v) : scalar(v)) + "\n";
  std::string out;
  write(v, 0, out);
  return out;
}

std::string yamlText(const Json& v) { return document(v); }
// ordered_json keeps its keys in insertion order, and they are written in that order.
std::string yamlText(const nlohmann::ordered_json& v) { return document(v); }

} // namespace kestrova
