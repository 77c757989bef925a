/*
 * Splits a line of parameters at its top-level commas, reads each item into a mode, a name and a
 * type, and builds JSON rows from them; the way back joins rows into one line. Mode codes depend
 * on the family, so one number stands for different words in an operation and a procedure. Parsing
 * and row building call each other: parse runs the current rows through formRows to find ids, and
 * formRows hands a stored string to parse. This ends because that inner parse gets the default
 * empty array as its current rows.
 */
#include "ParameterText.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "Model.h"
#include "Words.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace kestrova::params {
namespace {

const std::string kBlank = " \t\r\n";

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while ((i = s.find_first_not_of(kBlank, i)) != std::string::npos) {
    const size_t end = s.find_first_of(kBlank, i);
    out.push_back(s.substr(i, end == std::string::npos ? std::string::npos : end - i));
    // After the last word end is npos, and a search from npos finds nothing, so the loop stops.
    i = end;
  }
  return out;
}

// The items between top-level commas: a comma inside (), <>, [] or {} belongs to a type
// ("decimal(12,2)", "Map<String, Long>").
std::vector<std::string> items(const std::string& text) {
  // The two strings pair by position. Each opening bracket pushes the closer it expects, so "(<)>"
  // is refused although its counts match.
  static const std::string open = "(<[{", close = ")>]}";
  std::vector<std::string> out;
  std::vector<char> depth;
  std::string item;
  for (const char c : text) {
    if (open.find(c) != std::string::npos) {
      depth.push_back(close[open.find(c)]);
    } else if (close.find(c) != std::string::npos) {
      if (depth.empty() || depth.back() != c) throw CoreError(L("파라미터의 괄호가 맞지 않습니다: {0}", {text}));
      depth.pop_back();
    } else if (c == ',' && depth.empty()) {
      out.push_back(trimmed(item));
      item.clear();
      continue;
    }
    item += c;
  }
  if (!depth.empty()) throw CoreError(L("파라미터의 괄호가 맞지 않습니다: {0}", {text}));
  // The last item has no comma after it. It is added even when empty: "a," gives "a" and "", and
  // parse then refuses the second.
  out.push_back(trimmed(item));
  return out;
}

// The code of a mode word in a table of words; -1 when it is none of them.
template <size_t N>
int codeOf(const char* const (&table)[N], const std::string& word) {
  const std::string w = lowerAscii(word);
  // Empty table entries are skipped, so the "" at procedure kind 0 never matches a word.
  for (size_t i = 0; i < N; ++i)
    if (*table[i] && w == table[i]) return static_cast<int>(i);
  return -1;
}

int procedureKind(const Json& stored) {
  if (stored.is_number_integer() && stored.get<long long>() >= 0 && stored.get<long long>() < 4)
    return static_cast<int>(stored.get<long long>());
  // An unknown word gives -1, which max turns into 0, no kind given.
  if (stored.is_string()) return std::max(0, codeOf(kProcedureKinds, stored.get<std::string>()));
  return 0;
}

bool plainName(const std::string& name) { return name.find_first_of(":()<>[]{}") == std::string::npos; }

// One item as read. Mode 1 is "out" for an operation but "in" for a procedure; 0 also stands for
// no mode word.
struct Item {
  int mode = 0;
  std::string name, type;
};

[[noreturn]] void unreadable(Family family, const std::string& item) {
  throw CoreError(L("파라미터 「{0}」을(를) 읽을 수 없습니다 — '{1}' 처럼 적습니다",
                    {item, family == Family::Operation ? "out total : BigDecimal" : "in p_id : integer"}));
}

// "[mode] name [: type]"; a procedure may also write "[mode] name type" as SQL does.
Item readItem(Family family, const std::string& item) {
  Item out;
  // The first colon separates name and type; later ones stay in the type, so "a : std::string" has
  // the type "std::string".
  const auto colon = item.find(':');
  std::vector<std::string> head = words(colon == std::string::npos ? item : item.substr(0, colon));
  const auto modeOf = [&](const std::string& w) {
    return family == Family::Operation ? codeOf(kDirections, w) : codeOf(kProcedureKinds, w);
  };
  std::string rest;
  if (colon != std::string::npos) {
    rest = trimmed(item.substr(colon + 1));
    if (rest.empty()) throw CoreError(L("파라미터 「{0}」의 타입이 비어 있습니다", {item}));
    if (head.size() > 2) unreadable(family, item);
  } else if (head.size() > 2 || (head.size() == 2 && modeOf(head[0]) < 0)) {
    if (family == Family::Operation) unreadable(family, item);
    // SQL order: the type follows the name and may hold blanks ("double precision").
    const size_t nameAt = modeOf(head[0]) >= 0 ? 1 : 0;
    for (size_t i = nameAt + 1; i < head.size(); ++i) rest += (rest.empty() ? "" : " ") + head[i];
    head.resize(nameAt + 1);
  }
  if (head.empty()) throw CoreError(L("파라미터 「{0}」에 이름이 없습니다", {item}));
  // Two words left must be a mode and a name, so "foo bar : int" is refused here. A single word is
  // taken as the name, even if it is a mode word.
  if (head.size() == 2) {
    out.mode = modeOf(head[0]);
    if (out.mode < 0) unreadable(family, item);
  }
  out.name = head.back();
  if (!plainName(out.name)) unreadable(family, item);
  out.type = rest;
  return out;
}

// Mode 0 writes no word, and a type always follows a colon. The text is therefore normalised: "out
// p_total numeric" comes back as "out p_total : numeric".
std::string itemText(Family family, int mode, const std::string& name, const std::string& type) {
  std::string out;
  if (family == Family::Operation && mode > 0 && mode < 4) out = std::string(kDirections[mode]) + " ";
  if (family == Family::Procedure && mode > 0 && mode < 4) out = std::string(kProcedureKinds[mode]) + " ";
  out += name;
  if (!type.empty()) out += " : " + type;
  return out;
}

} // namespace

int directionCode(const Json& stored) {
  if (stored.is_number_integer() && stored.get<long long>() >= 0 && stored.get<long long>() < 4)
    return static_cast<int>(stored.get<long long>());
  if (stored.is_string()) return std::max(0, codeOf(kDirections, stored.get<std::string>()));
  return 0;
}

Json formRows(Family family, const Json& stored) {
  if (stored.is_string()) {
    try {
      return parse(family, stored.get<std::string>());
    } catch (const CoreError&) {
      return Json::array();
    }
  }
  Json rows = Json::array();
  if (!stored.is_array()) return rows;
  for (const Json& p : stored) {
    // Entries that are not objects are dropped, so there may be fewer rows than stored entries.
    if (!p.is_object()) continue;
    Json row = {{"id", text(p, "id")}, {"name", text(p, "name")}};
    if (family == Family::Operation) {
      row["type"] = text(p, "type");
      row["direction"] = directionCode(p.value("direction", Json()));
    } else {
      row["kind"] = procedureKind(p.value("kind", Json()));
      row["type"] = text(p, "type");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string toText(Family family, const Json& stored) {
  // A stored string is returned untouched, even one that parse would refuse, so the user's text is
  // not lost.
  if (stored.is_string()) return stored.get<std::string>();
  std::string out;
  for (const Json& row : formRows(family, stored)) {
    const int mode = row.value(family == Family::Operation ? "direction" : "kind", 0);
    out += (out.empty() ? "" : ", ") + itemText(family, mode, text(row, "name"), text(row, "type"));
  }
  return out;
}

Json parse(Family family, const std::string& text, const Json& current) {
  Json rows = Json::array();
  // Blank text must return here: items would give one empty item, which the loop refuses.
  if (trimmed(text).empty()) return rows;
  const std::vector<std::string> parts = items(text);
  const Json known = formRows(family, current);
  // Names are compared exactly, case included. `taken` keeps an id from going to two rows when
  // known rows of different names share it.
  std::set<std::string> seen, taken;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) throw CoreError(L("{0}번째 파라미터가 비어 있습니다", {std::to_string(i + 1)}));
    const Item item = readItem(family, parts[i]);
    if (!seen.insert(item.name).second) throw CoreError(L("파라미터 이름이 겹칩니다: {0}", {item.name}));
    Json row = Json::object();
    // Ids follow names, not positions: with "x" known, the text "y, x" gives x its old id and y
    // none.
    for (const Json& k : known) {
      const std::string id = kestrova::text(k, "id");
      if (kestrova::text(k, "name") == item.name && !id.empty() && taken.insert(id).second) {
        row["id"] = id;
        break;
      }
    }
    row["name"] = item.name;
    if (family == Family::Operation) {
      row["type"] = item.type;
      row["direction"] = item.mode;
    } else {
      row["kind"] = item.mode;
      row["type"] = item.type;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace kestrova::params
