/*
 * Turns an assistant's proposal into a queue of edits and feeds them to the caller one at a time;
 * nothing here changes the model. aiApplyStart builds the plan, then aiApplyNext hands out a step
 * and aiApplyStep takes its result, in turn, until aiApplyNext answers "done". What a step created
 * is remembered, so that later steps can refer to it by placeholder. Refused or failed operations
 * are collected for the final answer and do not stop the rest.
 */
#include "AiApply.h"

#include "AiOps.h"
#include "CoreError.h"
#include "DdlRead.h"
#include "EditRules.h"
#include "Queries.h"
#include "Words.h"

#include <map>
#include <mutex>

namespace kestrova {
namespace {

// args keeps its placeholders as written; they are replaced only when the step is handed out.
struct Step {
  std::string op;
  Json args;
  std::string busy;
  int number = 0; // the operation's place in the proposal (from 1); 0 for the DDL
};

// next is the step to hand out, so while waitingReport is set the step being run is steps[next -
// 1].
struct Plan {
  std::string diagram;
  std::optional<std::string> newDiagram;
  std::vector<Step> steps;
  std::size_t next = 0;
  bool waitingReport = false;
  std::map<int, Json> focus; // operation number → {shapeId, nodeId}
  Json failed = Json::array();
  Json warnings = Json::array();
};

// Plans live beside their sessions, as export runs do: state between two calls that is no part
// of the model.
std::mutex& plansLock() {
  static std::mutex m;
  return m;
}
// Keyed by the session's address, so each session has at most one plan. Hold plansLock for as long
// as a reference into the map is in use.
std::map<const Session*, Plan>& plans() {
  static std::map<const Session*, Plan> all;
  return all;
}

std::string what(const std::string& op) { return L("편집 {0}", {op}); }

// "$diagram", "$N.shape", "$N.node" as what they stand for; other texts as they are.
Json resolved(const Json& value, const Plan& plan) {
  // Recurses into values only; the keys of an object are left alone.
  if (value.is_array() || value.is_object()) {
    Json out = value;
    for (auto& item : out) item = resolved(item, plan);
    return out;
  }
  if (!value.is_string()) return value;
  const std::string& s = value.get_ref<const std::string&>();
  if (s.size() < 2 || s[0] != '$') return value;
  // Once a step has added a diagram, "$diagram" means that one, so the operations after it land
  // there.
  if (s == "$diagram") return plan.newDiagram.value_or(plan.diagram);
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 1) return value;
  int n = 0;
  for (std::size_t i = 1; i < dot; ++i) {
    // The bound is tested before the multiplication, so n cannot overflow. "$12.node" goes 1, 12
    // and then looks up the nodeId reported by operation 12.
    if (s[i] < '0' || s[i] > '9' || n > 100000) return value;
    n = n * 10 + (s[i] - '0');
  }
  const auto f = plan.focus.find(n);
  // An operation that failed or has not run left no focus, so its placeholder goes out as plain
  // text.
  if (f == plan.focus.end()) return value;
  const std::string part = s.substr(dot + 1);
  const char* key = part == "shape" ? "shapeId" : part == "node" ? "nodeId" : nullptr;
  if (!key || !f->second.contains(key) || !f->second[key].is_string()) return value;
  return f->second[key];
}

} // namespace

// All reading and checking comes before the lock, so a proposal that throws leaves an earlier plan
// of the session as it was.
void aiApplyStart(const Session& session, const Json& args) {
  Plan plan;
  plan.diagram = queryText(args, 0, "aiApplyStart");
  const Json proposal = parseEditText(queryText(args, 1, "aiApplyStart"));
  if (!proposal.is_object()) throw CoreError(L("제안을 읽지 못했습니다."));
  if (!session.model().diagrams.has(plan.diagram)) throw CoreError(L("다이어그램을 찾을 수 없습니다: {0}", {plan.diagram}));

  const auto ddl = proposal.find("ddl");
  if (ddl != proposal.end() && ddl->is_string() && !ddl->get_ref<const std::string&>().empty()) {
    const Json read = readDdl(ddl->get<std::string>());
    if (read.contains("error")) {
      plan.failed.push_back(L("DDL: {0}", {read.value("error", std::string())}));
    } else {
      for (const Json& w : read.value("warnings", Json::array()))
        if (w.is_string()) plan.warnings.push_back(w);
      // Queued ahead of the operations, so the tables of the DDL are placed first.
      plan.steps.push_back({"importParsed", Json::array({plan.diagram, read["parsed"]}), L("DDL 가져오는 중…"), 0});
    }
  }
  const auto ops = proposal.find("operations");
  if (ops != proposal.end() && ops->is_array()) {
    int number = 0;
    for (const Json& o : *ops) {
      // Refused operations are counted too, which keeps "$N" in step with the proposal: if the
      // second of three is refused, the third is still "$3".
      ++number;
      const std::string op = o.is_object() ? text(o, "op") : std::string();
      // A proposal is the model's output, which a diagram or an attachment may have steered:
      // only the operations on the assistant's list ever run.
      if (!isAiOp(op)) {
        plan.failed.push_back(L("허용되지 않은 편집은 하지 않습니다: {0}", {op.empty() ? "?" : op}));
        continue;
      }
      const Json argsOf = o.contains("args") ? o["args"] : Json::array();
      if (!argsOf.is_array()) {
        plan.failed.push_back(L("{0}: 인자가 목록이 아닙니다", {op}));
        continue;
      }
      plan.steps.push_back({op, argsOf, L("제안 적용 중… ({0}/{1})", {std::to_string(number), std::to_string(ops->size())}), number});
    }
  }
  std::lock_guard lock(plansLock());
  // Replaces a plan that the session had not finished.
  plans()[&session] = std::move(plan);
}

Json aiApplyNext(const Session& session) {
  std::lock_guard lock(plansLock());
  const auto it = plans().find(&session);
  if (it == plans().end()) return {{"error", L("적용할 제안이 없습니다.")}};
  Plan& plan = it->second;
  // The window asks again only after it reported: an ask without one means a step went missing.
  if (plan.waitingReport) plan.failed.push_back(L("{0}: 결과를 받지 못했습니다", {what(plan.steps[plan.next - 1].op)}));
  plan.waitingReport = false;
  if (plan.next >= plan.steps.size()) {
    // Copied out before the erase, because plan refers into the map entry. A further ask then gets
    // the error above.
    Json done = {{"diagramId", plan.newDiagram.value_or(plan.diagram)}, {"failed", plan.failed}, {"warnings", plan.warnings}};
    if (plan.newDiagram) done["newDiagram"] = *plan.newDiagram;
    plans().erase(it);
    return {{"done", std::move(done)}};
  }
  // next moves on before the result is known, so a failed step is not handed out again.
  const Step& step = plan.steps[plan.next++];
  plan.waitingReport = true;
  // Resolved here and not in aiApplyStart, since the ids come from the reports of earlier steps.
  Json answer = {{"op", step.op}, {"args", resolved(step.args, plan)}};
  if (!step.busy.empty()) answer["busy"] = step.busy;
  return answer;
}

void aiApplyStep(const Session& session, const Json& args) {
  const Json report = parseEditText(queryText(args, 0, "aiApplyStep"));
  std::lock_guard lock(plansLock());
  const auto it = plans().find(&session);
  // A report with no step waiting for it is ignored, so a repeated one cannot be counted twice.
  if (it == plans().end() || !it->second.waitingReport) return;
  Plan& plan = it->second;
  plan.waitingReport = false;
  const Step& step = plan.steps[plan.next - 1];
  if (!report.is_object()) return;
  if (report.contains("error")) {
    const std::string why = report["error"].is_string() ? report["error"].get<std::string>() : std::string();
    // Number 0 marks the DDL step, which has no place in the list to name.
    plan.failed.push_back(step.number ? L("{0}번 {1}: {2}", {std::to_string(step.number), step.op, why})
                                      : L("DDL: {0}", {why}));
    return;
  }
  // Stored under the operation's number, where resolved looks for it.
  if (report.contains("focus") && report["focus"].is_object()) plan.focus[step.number] = report["focus"];
  const Json rest = report.value("rest", Json());
  if (step.op == "addDiagram" && rest.is_object() && rest.contains("diagramId") && rest["diagramId"].is_string())
    plan.newDiagram = rest["diagramId"].get<std::string>();
  if (step.op == "importParsed" && rest.is_object() && rest.contains("report")) {
    const Json& r = rest["report"];
    // A missing or non-array entry counts as 0, and so gives no warning.
    const auto count = [&](const char* key) { return r.contains(key) && r[key].is_array() ? r[key].size() : 0; };
    if (count("existing")) plan.warnings.push_back(L("이미 있는 테이블 {0}개는 그대로 두었습니다", {std::to_string(count("existing"))}));
    if (count("unresolved")) plan.warnings.push_back(L("잇지 못한 외래 키 {0}개", {std::to_string(count("unresolved"))}));
  }
}

} // namespace kestrova
