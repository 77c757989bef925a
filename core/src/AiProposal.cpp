/*
 * Turns an assistant's proposal into the card shown before anything is applied, and picks the
 * questions offered for a diagram. proposalCard reads the DDL first, then hands each operation in
 * order to CardLines, which answers with a finished line or with null when the change belongs to
 * an element made earlier in the proposal. Lines for new elements start without text, because
 * later steps still name and fill them, so finish has to run after the last operation. The model
 * is only read here, to turn ids into names.
 */
#include "AiProposal.h"

#include "AiOps.h"
#include "CoreError.h"
#include "DdlRead.h"
#include "EditRules.h"
#include "Kinds.h"
#include "Queries.h"
#include "SqlTokens.h"
#include "Words.h"

#include <algorithm>
#include <map>

namespace kestrova {
namespace {

// With ten names, joined lists the first eight and ends with " 외 2개".
constexpr std::size_t kNamesShown = 8;

// The name of an element, shape or diagram by id, as the member knows it; the id when unknown.
std::string nameOf(const Model& model, const std::string& id) {
  // Elements are tried before shapes and diagrams. A shape answers with its element's name; if
  // that element is missing, the search goes on and may end at the bare id.
  if (const Json* e = model.elements.find(id)) return text(*e, "name", id);
  if (const Json* s = model.shapes.find(id))
    if (const Json* e = model.elements.find(text(*s, "element"))) return text(*e, "name", id);
  if (const Json* d = model.diagrams.find(id)) return text(*d, "name", id);
  return id;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > kNamesShown) out += L(" 외 {0}개", {std::to_string(names.size() - kNamesShown)});
  return out;
}

// Gives a null value past the end of the list, so callers can test the type without checking the
// count. The null is static because a reference to it is returned.
const Json& argAt(const Json& args, std::size_t i) {
  static const Json none;
  return i < args.size() ? args[i] : none;
}

std::string textArg(const Json& args, std::size_t i) {
  const Json& a = argAt(args, i);
  return a.is_string() ? a.get<std::string>() : std::string();
}

// The step a "$N.node" or "$N.shape" argument points back to; 0 for anything else.
int stepOf(const Json& value) {
  // "$12.node" has its dot at index 3 and gives 12. "$diagram" has no dot and "$.node" no digits,
  // so both give 0. The word after the dot is not looked at.
  if (!value.is_string()) return 0;
  const std::string& s = value.get_ref<const std::string&>();
  const std::size_t dot = s.find('.');
  // A dot at index 7 at the latest leaves six digits at most, so n stays within 999999 and cannot
  // overflow.
  if (s.size() < 3 || s[0] != '$' || dot == std::string::npos || dot == 1 || dot > 7) return 0;
  int n = 0;
  for (std::size_t i = 1; i < dot; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n = n * 10 + (s[i] - '0');
  }
  return n;
}

// A line's text is for reading, not for holding a whole document.
std::string clipped(const std::string& text, std::size_t most = 60) {
  // Counts characters, not bytes, so a Korean letter is never cut in half. A text of exactly 60
  // characters comes back without the ellipsis; the start of a 61st ends it.
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx and do not count. n++ runs only for the
    // first byte of a character, as the left side of && is tested first.
    if ((c & 0xC0) != 0x80 && n++ == most) return out + "…";
    out += c == '\n' || c == '\r' || c == '\t' ? ' ' : text[i];
  }
  return out;
}

// A column's words: its name and, when given, its type.
std::string columnWords(const Json& spec) {
  // {"name": "id", "type": "BIGINT"} becomes "id BIGINT"; a value that is not an object gives an
  // empty text.
  if (!spec.is_object()) return {};
  std::string out = text(spec, "name");
  const std::string type = text(spec, "type");
  if (!type.empty()) out += " " + type;
  return out;
}

// What an element made earlier in the same proposal becomes: its line on the card gathers the
// name and the columns that later steps give it.
struct Made {
  // Index of the element's line in the card's items, where finish writes the text.
  std::size_t item = 0;
  std::string what; // "테이블", "메모", the tool, …
  std::string name;
  std::vector<std::string> columns;
};

// Describes the changes in the member's words: what is added, renamed, changed or removed, and
// what it is called, never the edit's own name.
class CardLines {
public:
  explicit CardLines(const Model& model) : model_(model) {}

  // Gives the card line for one operation, or null when the change was folded into the line of an
  // element made earlier. The number is the operation's position counted from 1, the same count
  // "$N" arguments use. The order of the tests matters: refused operations leave first, and
  // changes to new elements are caught before the general branches for renameNode and addColumn.
  Json item(const Json& o, int number) {
    const std::string op = o.is_object() ? text(o, "op") : std::string();
    // Arguments that are not a list become an empty one, so argAt answers null and the line is
    // still written, with blanks or "?" where names would be.
    const Json args = o.is_object() && o.contains("args") && o["args"].is_array() ? o["args"] : Json::array();
    if (!isAiOp(op))
      return {{"tag", "refused"}, {"label", L("안 함")}, {"text", L("허용되지 않은 편집은 하지 않습니다: {0}", {op.empty() ? "?" : op})}};
    // A plain id gives 0, which is never a key of made_ because steps count from 1.
    const int target = stepOf(argAt(args, 0));
    const auto made = made_.find(target);
    if (made != made_.end()) {
      // Naming and filling an element the proposal makes belong to its own line.
      if (op == "renameNode") {
        // A later rename replaces an earlier one, so the line shows the final name. Example:
        // addTable as step 1, then renameNode with "$1.node" and "orders", yields the single line
        // "새 테이블: orders".
        made->second.name = textArg(args, 1);
        return nullptr;
      }
      if (op == "addColumn") {
        made->second.columns.push_back(columnWords(argAt(args, 1)));
        return nullptr;
      }
    }
    // The line is stored without a name; a later renameNode that points back to this step supplies
    // it.
    if (op == "addTable") return remember(number, L("테이블"), "new", L("추가"));
    if (op == "addNote") return remember(number, L("메모"), "new", L("추가"), clipped(textArg(args, 2)));
    if (op == "addElement") return remember(number, textArg(args, 1), "new", L("추가"));
    if (op == "addDiagram") {
      const Json& spec = argAt(args, 0);
      return {{"tag", "new"}, {"label", L("추가")}, {"text", L("새 다이어그램: {0}", {spec.is_object() ? text(spec, "name") : ""})}};
    }
    // Reached only when the table was not made by this proposal, so the new column needs a line of
    // its own.
    if (op == "addColumn")
      return {{"tag", "new"}, {"label", L("추가")}, {"text", L("{0} 에 열 추가: {1}", {named(argAt(args, 0)), columnWords(argAt(args, 1))})}};
    if (op == "addRelationship")
      return {{"tag", "new"}, {"label", L("추가")},
              {"text", L("관계 {0}: {1} → {2}", {relationWords(textArg(args, 3)), named(argAt(args, 1)), named(argAt(args, 2))})}};
    if (op == "addConnector")
      return {{"tag", "new"}, {"label", L("추가")},
              {"text", L("연결({0}): {1} → {2}", {textArg(args, 1), named(argAt(args, 2)), named(argAt(args, 3))})}};
    if (op == "renameNode" || op == "renameDiagram")
      return {{"tag", "change"}, {"label", L("변경")}, {"text", L("이름 바꾸기: {0} → {1}", {named(argAt(args, 0)), textArg(args, 1)})}};
    if (op == "updateColumn") return {{"tag", "change"}, {"label", L("변경")}, {"text", L("열 {0} 바꾸기: {1}", {named(argAt(args, 0)), fieldWords(argAt(args, 1))})}};
    if (op == "moveColumn") return {{"tag", "change"}, {"label", L("변경")}, {"text", L("열 순서 바꾸기: {0}", {named(argAt(args, 0))})}};
    if (op == "deleteColumn") return {{"tag", "delete"}, {"label", L("삭제")}, {"text", L("열 삭제: {0}", {names(args)})}};
    if (op == "deleteElements") return {{"tag", "delete"}, {"label", L("삭제")}, {"text", L("삭제: {0}", {names(args)})}};
    if (op == "removeViews") return {{"tag", "delete"}, {"label", L("삭제")}, {"text", L("다이어그램에서 빼기: {0}", {names(args)})}};
    if (op == "move" || op == "resize" || op == "align" || op == "sameSize" || op == "pasteViews")
      return {{"tag", "draw"}, {"label", L("배치")}, {"text", L("배치 바꾸기: {0}", {names(args)})}};
    if (op == "copyTables") return {{"tag", "new"}, {"label", L("추가")}, {"text", L("테이블 복사: {0}", {names(args)})}};
    if (op == "fill" || op == "font" || op == "line")
      return {{"tag", "change"}, {"label", L("변경")}, {"text", L("모양 바꾸기: {0}", {names(args)})}};
    if (op == "setShapeText" || op == "description")
      return {{"tag", "change"}, {"label", L("변경")}, {"text", L("글 바꾸기: {0} — {1}", {named(argAt(args, 0)), clipped(textArg(args, 1))})}};
    if (op == "updateForeignKey") return {{"tag", "change"}, {"label", L("변경")}, {"text", L("관계 설정 바꾸기: {0}", {named(argAt(args, 0))})}};
    if (op == "setDbSequence") return {{"tag", "change"}, {"label", L("변경")}, {"text", L("시퀀스 바꾸기: {0}", {named(argAt(args, 0))})}};
    // Catches an operation that is added to aiOps() without a branch here: it still shows up on
    // the card, in general words.
    return {{"tag", "change"}, {"label", L("변경")}, {"text", L("바꾸기: {0}", {names(args)})}};
  }

  // The lines of the elements the proposal makes, now that every step has been read.
  void finish(Json& items) const {
    // Writes the text into each line that remember left blank. A table named orders with two
    // columns reads "새 테이블: orders — 열 id BIGINT, name TEXT". The stored indexes hold because
    // lines are only ever appended to items.
    for (const auto& [step, m] : made_) {
      std::string line = m.name.empty() ? L("새 {0}", {m.what}) : L("새 {0}: {1}", {m.what, m.name});
      if (!m.columns.empty()) line += L(" — 열 {0}", {joined(m.columns)});
      items[m.item]["text"] = line;
    }
  }

  // Must equal the size of the caller's items array whenever item() runs, since remember stores it
  // as the index of the line about to be appended. A wrong value would make finish write over
  // another line.
  std::size_t count = 0; // items so far

private:
  Json remember(int number, const std::string& what, const char* tag, const std::string& label, const std::string& name = {}) {
    // Recorded under the step number so that later "$N" arguments find it. The returned text stays
    // empty until finish.
    made_[number] = {count, what, name, {}};
    return {{"tag", tag}, {"label", label}, {"text", ""}};
  }

  // An element by id, or one made by an earlier step, as the member knows it.
  std::string named(const Json& value) const {
    // A reference to a step that made an element shows that element's name so far, or "새 테이블"
    // while it has none. Any other reference falls through to nameOf and appears as written.
    const auto made = made_.find(stepOf(value));
    if (made != made_.end()) return made->second.name.empty() ? L("새 {0}", {made->second.what}) : made->second.name;
    if (!value.is_string()) return "?";
    const std::string& s = value.get_ref<const std::string&>();
    // A column is shown with its table, as in "orders.id", because a column name alone may occur
    // in many tables.
    if (const Json* e = model_.elements.find(s); e && text(*e, "type") == kind::Column)
      if (const Json* t = model_.elements.find(text(*e, "parent"))) return text(*t, "name") + "." + text(*e, "name");
    return nameOf(model_, s);
  }

  // Collects whatever in the arguments names something: step references, ids of elements and
  // shapes, and nested lists of these. Numbers, objects and other strings are passed over. A
  // nested list is joined by itself first, so the limit of eight names applies to it separately
  // and it counts as one entry outside.
  std::string names(const Json& args) const {
    std::vector<std::string> out;
    for (const Json& a : args) {
      if (stepOf(a)) out.push_back(named(a));
      else if (a.is_array()) out.push_back(names(a));
      else if (a.is_string() && (model_.elements.has(a) || model_.shapes.has(a))) out.push_back(named(a));
    }
    // A nested list with nothing to name, or an element without a name, gives an empty entry that
    // would leave a stray comma.
    out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    return joined(out);
  }

  // Anything unrecognised, a missing kind included, reads as 1:N.
  static std::string relationWords(const std::string& kindName) {
    if (kindName == "one-one") return "1:1";
    if (kindName == "many-one") return "N:1";
    if (kindName == "many-many") return "M:N";
    return "1:N";
  }

  // {"type": "TEXT", "nullable": false} → "type TEXT, nullable false"
  static std::string fieldWords(const Json& fields) {
    if (!fields.is_object()) return {};
    std::string out;
    for (const auto& [key, value] : fields.items())
      out += (out.empty() ? "" : ", ") + key + " " + (value.is_string() ? clipped(value.get<std::string>(), 40) : value.dump());
    return out;
  }

  // Held by reference, so the model must outlive this object.
  const Model& model_;
  std::map<int, Made> made_;
};

} // namespace

// Gives null when the text does not parse to an object. The line for the DDL comes before those
// for the operations, the order in which the plan applies them.
Json proposalCard(const Session& session, const Json& args) {
  const Json p = parseEditText(queryText(args, 0, "proposal"));
  if (!p.is_object()) return nullptr;
  const Model& model = session.model();
  Json items = Json::array(), sources = Json::array();
  std::size_t tables = 0, edits = 0, removals = 0;

  // DDL that cannot be read gets a refused line carrying the reader's message, and the table count
  // stays 0.
  const auto ddl = p.find("ddl");
  if (ddl != p.end() && ddl->is_string() && !ddl->get_ref<const std::string&>().empty()) {
    const std::string code = ddl->get<std::string>();
    const Json read = readDdl(code);
    if (read.contains("error")) {
      items.push_back({{"tag", "refused"}, {"label", L("DDL")}, {"text", read.value("error", std::string())}});
    } else {
      std::vector<std::string> names;
      for (const Json& n : read.value("names", Json::array()))
        if (n.is_string()) names.push_back(n.get<std::string>());
      tables = read.value("tables", std::size_t(0));
      items.push_back({{"tag", "new"},
                       {"label", L("테이블")},
                       {"text", L("테이블 {0}개를 다이어그램에 넣습니다: {1}", {std::to_string(tables), joined(names)})}});
    }
    // Added in both cases, so the member can also look at code that was refused.
    sources.push_back({{"title", L("DDL")}, {"lang", "sql"}, {"text", code}, {"tokens", sqlTokens(code)}});
  }
  const auto ops = p.find("operations");
  if (ops != p.end() && ops->is_array() && !ops->empty()) {
    CardLines lines(model);
    // A DDL line already takes index 0, so the first operation's line may start at 1.
    lines.count = items.size();
    int number = 0;
    for (const Json& o : *ops) {
      // The number rises for each entry, refused and malformed ones included; otherwise "$N" would
      // point to the wrong step from there on.
      Json item = lines.item(o, ++number);
      // Counts allowed operations, not lines. An addTable, its renameNode and three addColumn
      // steps count as five edits but show as one line.
      if (o.is_object() && isAiOp(text(o, "op"))) ++edits;
      // Must come before the tag is read: indexing a null Json by key would turn it into an object
      // and add an empty line.
      if (item.is_null()) continue;
      // Counts lines tagged as deletions, so one deleteElements naming three tables counts once.
      // removeViews carries the same tag and counts too.
      if (item["tag"] == "delete") ++removals;
      items.push_back(std::move(item));
      lines.count = items.size();
    }
    lines.finish(items);
    sources.push_back({{"title", L("편집 {0}개", {std::to_string(ops->size())})}, {"lang", "json"}, {"text", ops->dump(2)}});
  }
  std::string words;
  // Joins the counts that are not zero, for example "테이블 2개 · 편집 5개 · 삭제 1개".
  const auto add = [&](const std::string& w) { words += (words.empty() ? "" : " · ") + w; };
  if (tables) add(L("테이블 {0}개", {std::to_string(tables)}));
  if (edits) add(L("편집 {0}개", {std::to_string(edits)}));
  if (removals) add(L("삭제 {0}개", {std::to_string(removals)}));
  return {{"words", words}, {"items", items}, {"sources", sources}};
}

// An id the project does not hold gives an empty list. Table questions go to ER diagrams and class
// questions to class diagrams; other types get the general pair at the end.
Json aiSuggestions(const Session& session, const Json& args) {
  const std::string id = queryText(args, 0, "aiSuggestions");
  const Json* d = session.model().diagrams.find(id);
  if (!d) return Json::array();
  const std::string type = text(*d, "type");
  if (type == "ERDiagram")
    return {L("이 다이어그램의 테이블 구조를 설명해 줘"), L("빠진 기본 키나 외래 키가 있는지 봐 줘"),
            L("모든 테이블에 created_at, updated_at 칼럼을 추가해 줘"), L("이 모델에 맞는 조회용 인덱스를 제안해 줘")};
  if (type == "ClassDiagram")
    return {L("이 클래스 다이어그램을 요약해 줘"), L("이 클래스들을 저장할 테이블 DDL을 제안해 줘")};
  return {L("이 다이어그램을 요약해 줘"), L("빠진 요소나 어색한 연결이 있는지 봐 줘")};
}

} // namespace kestrova
