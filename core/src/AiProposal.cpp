#include "AiProposal.h"

#include "AiOps.h"
#include "CoreError.h"
#include "DdlRead.h"
#include "EditRules.h"
#include "Queries.h"
#include "SqlTokens.h"
#include "Words.h"

namespace kestrova {
namespace {

constexpr std::size_t kNamesShown = 8;

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The name of an element, shape or diagram by id, as the member knows it; the id when unknown.
std::string nameOf(const Model& model, const std::string& id) {
  if (const Json* e = model.elements.find(id)) return text(*e, "name", id);
  if (const Json* s = model.shapes.find(id))
    if (const Json* e = model.elements.find(text(*s, "element"))) return text(*e, "name", id);
  if (const Json* d = model.diagrams.find(id)) return text(*d, "name", id);
  return id;
}

// Every id text in the arguments, depth first (lists of ids are the deletions' arguments).
void idsIn(const Json& value, const Model& model, std::vector<std::string>& out) {
  if (value.is_array()) {
    for (const Json& v : value) idsIn(v, model, out);
  } else if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (model.elements.has(s) || model.shapes.has(s)) out.push_back(nameOf(model, s));
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > kNamesShown) out += L(" 외 {0}개", {std::to_string(names.size() - kNamesShown)});
  return out;
}

bool deletes(const std::string& op) { return op == "deleteElements" || op == "deleteColumn" || op == "removeViews"; }

Json itemOf(const Json& o, const Model& model) {
  const std::string op = o.is_object() ? text(o, "op") : std::string();
  const Json args = o.is_object() && o.contains("args") && o["args"].is_array() ? o["args"] : Json::array();
  if (!isAiOp(op))
    return {{"tag", "refused"}, {"label", L("안 함")}, {"text", L("허용되지 않은 편집은 하지 않습니다: {0}", {op.empty() ? "?" : op})}};
  std::vector<std::string> names;
  idsIn(args, model, names);
  std::string detail = joined(names);
  if (detail.empty())
    for (const Json& a : args)
      if (a.is_string() && !a.get_ref<const std::string&>().empty() && a.get_ref<const std::string&>()[0] != '$') {
        detail = a.get<std::string>();
        break;
      }
  const std::string line = detail.empty() ? op : op + " — " + detail;
  if (deletes(op)) return {{"tag", "delete"}, {"label", L("삭제")}, {"text", line}};
  if (starts(op, "add") || op == "copyTables") return {{"tag", "new"}, {"label", L("추가")}, {"text", line}};
  if (op == "pasteViews" || op == "move" || op == "resize" || op == "align" || op == "sameSize")
    return {{"tag", "draw"}, {"label", L("배치")}, {"text", line}};
  return {{"tag", "change"}, {"label", L("변경")}, {"text", line}};
}

} // namespace

Json proposalCard(const Session& session, const Json& args) {
  const Json p = parseEditText(queryText(args, 0, "proposal"));
  if (!p.is_object()) return nullptr;
  const Model& model = session.model();
  Json items = Json::array(), sources = Json::array();
  std::size_t tables = 0, edits = 0, removals = 0;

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
    sources.push_back({{"title", L("DDL")}, {"lang", "sql"}, {"text", code}, {"tokens", sqlTokens(code)}});
  }
  const auto ops = p.find("operations");
  if (ops != p.end() && ops->is_array() && !ops->empty()) {
    for (const Json& o : *ops) {
      Json item = itemOf(o, model);
      if (item["tag"] == "delete") ++removals;
      if (item["tag"] != "refused") ++edits;
      items.push_back(std::move(item));
    }
    sources.push_back({{"title", L("편집 {0}개", {std::to_string(ops->size())})}, {"lang", "json"}, {"text", ops->dump(2)}});
  }
  std::string words;
  const auto add = [&](const std::string& w) { words += (words.empty() ? "" : " · ") + w; };
  if (tables) add(L("테이블 {0}개", {std::to_string(tables)}));
  if (edits) add(L("편집 {0}개", {std::to_string(edits)}));
  if (removals) add(L("삭제 {0}개", {std::to_string(removals)}));
  return {{"words", words}, {"items", items}, {"sources", sources}};
}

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
