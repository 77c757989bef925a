// The edit half of a session: building bodies, applying answers and remote changes in revision
// order, and this client's own undo history.
#include "CoreError.h"
#include "EditRules.h"
#include "Restore.h"
#include "Rows.h"
#include "Session.h"
#include "Words.h"

#include <chrono>

namespace kestrova {
namespace {

std::string keyOf(const Json& change) {
  if (!change.contains("client") || !change["client"].is_string() || !change.contains("seq")) return {};
  return change["client"].get<std::string>() + "#" + change["seq"].dump();
}

// {revision, change} with the change checked.
const Json& changeOf(const Json& answer) {
  if (!answer.is_object() || !answer.contains("change") || !answer["change"].is_object())
    throw CoreError(L("서버의 응답 형식이 잘못되었습니다"));
  if (answer.contains("revision") && !answer["revision"].is_null() && !answer["revision"].is_number_integer())
    throw CoreError(L("서버의 응답 형식이 잘못되었습니다"));
  const Json& change = answer["change"];
  checkRows(change.contains("rows") ? change["rows"] : Json());
  return change;
}

// New ids are made from the client id: it must have their form, or no body of this client can run.
void checkClientId(const std::string& clientId) {
  if (!isMadeId(clientId, kMaxIdPrefixLength / 2))
    throw CoreError(L("클라이언트 id 가 올바르지 않습니다: {0}", {clientId}));
}

} // namespace

std::string Session::opBody(const std::string& op, const Json& args, const std::string& clientId) {
  if (!args.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {op}));
  const bool restore = op == kRestoreOp;
  const auto it = operations().find(op);
  if (!restore && it == operations().end()) throw CoreError(L("알 수 없는 작업입니다: {0}", {op}));
  // Only the server has the past revision a restore takes the project back to: its body is sent
  // as it stands and the server works out the rows.
  if (restore && (args.size() != 1 || !args[0].is_number_integer()))
    throw CoreError(L("되돌릴 판 번호는 정수 하나여야 합니다"));
  checkClientId(clientId);
  clientId_ = clientId;
  const long long seq = ++seq_;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  Json body = {{"op", op},           {"args", args}, {"client", clientId}, {"seq", seq},
               {"base", revision_}, {"ids", clientId + "-" + std::to_string(seq)}, {"time", now}};
  if (restore) return body.dump();
  if (it->second.prepare) body["prepared"] = it->second.prepare(model_, args, measure_);
  dryRun(model_, body); // refuses here, before anything is sent, when the edit cannot run
  return body.dump();
}

Json Session::withModelChanges(Json answer, const Json& diagramsBefore, int modelsBefore) const {
  const Json now = diagrams();
  if (now != diagramsBefore) answer["diagrams"] = now;
  const int models = modelCount();
  if (models != modelsBefore) answer["models"] = models;
  answer["state"] = editState();
  return answer;
}

Json Session::apply(const Json& answer) {
  const Json& change = changeOf(answer);
  const Json& rows = change["rows"];
  const std::string key = keyOf(change);
  const bool mine = !clientId_.empty() && change.value("client", std::string()) == clientId_;
  const bool step = change.contains("step");
  const Json diagramsBefore = diagrams();
  const int modelsBefore = modelCount();

  bool changed = false;
  bool madeStep = false;
  if (key.empty() || applied_.insert(key).second) {
    Json inverse;
    applyRows(model_, rows, &inverse);
    changed = !rows.empty();
    if (changed) ++editCount_;
    if (mine && !step && changed) {
      steps_.resize(position_);
      steps_.push_back({change.value("label", std::string()), rows, std::move(inverse), key});
      position_ = steps_.size();
      madeStep = !key.empty();
    }
  }
  if (answer.contains("revision") && answer["revision"].is_number_integer())
    revision_ = std::max(revision_, answer["revision"].get<long long>());

  Json out = {{"model", changed}};
  if (answer.contains("revision") && answer["revision"].is_number_integer()) out["revision"] = answer["revision"];
  if (change.contains("label") && change["label"].is_string()) out["label"] = change["label"];
  if (change.contains("rest") && !change["rest"].is_null()) out["rest"] = change["rest"];
  if (change.contains("focus") && change["focus"].is_object()) out["focus"] = change["focus"];
  if (madeStep) out["edit"] = key; // names the undo step, for grouping it with others later
  return withModelChanges(std::move(out), diagramsBefore, modelsBefore);
}

Json Session::applyAnswer(const Json& answer) { return apply(answer); }

Json Session::applyRemote(const Json& change) {
  // The live channel hands over a change's rows alone; it has put them in revision order and
  // applies each exactly once, so there is neither a revision nor a key to check here.
  if (change.is_array()) return apply(Json{{"change", {{"rows", change}}}});
  return apply(change);
}

Json Session::adopt(const Json& answer) {
  // The step was applied when it was made; the server's answer (or the same change over the live
  // channel, whichever comes first) is applied once more in revision order, so that changes of
  // others that came in between keep their place.
  return apply(answer);
}

void Session::groupLast(long long count, const std::string& label) {
  if (count < 2 || static_cast<size_t>(count) > position_) return;
  const size_t first = position_ - static_cast<size_t>(count);
  Step merged{label, Json::array(), Json::array()};
  for (size_t i = first; i < position_; ++i)
    for (const Json& r : steps_[i].forward) merged.forward.push_back(r);
  // Taking the group back undoes its edits from the last to the first.
  for (size_t i = position_; i-- > first;)
    for (const Json& r : steps_[i].inverse) merged.inverse.push_back(r);
  merged.key = steps_[position_ - 1].key;
  steps_.erase(steps_.begin() + static_cast<long>(first), steps_.begin() + static_cast<long>(position_));
  steps_.insert(steps_.begin() + static_cast<long>(first), std::move(merged));
  position_ = first + 1;
}

bool Session::groupEdits(const std::vector<std::string>& edits, const std::string& label) {
  std::set<std::string> wanted(edits.begin(), edits.end());
  wanted.erase(std::string());
  // The wanted steps must be the last ones done, together: counted from the current place down.
  size_t first = position_;
  while (first > 0 && wanted.count(steps_[first - 1].key)) --first;
  // One of them further down (another edit came in between) or undone: leave them as they are.
  for (size_t i = 0; i < steps_.size(); ++i)
    if ((i < first || i >= position_) && wanted.count(steps_[i].key)) return false;
  const long long count = static_cast<long long>(position_ - first);
  if (count < 2) return false;
  groupLast(count, label);
  return true;
}

Json Session::stepBack(bool forward, long long revision, const std::string& clientId) {
  if (forward ? position_ >= steps_.size() : position_ == 0) return nullptr;
  checkClientId(clientId);
  clientId_ = clientId;
  Step& s = steps_[forward ? position_ : position_ - 1];
  const Json diagramsBefore = diagrams();
  const int modelsBefore = modelCount();

  const Json rows = forward ? s.forward : s.inverse;
  Json undoOfThis;
  applyRows(model_, rows, &undoOfThis);
  // Keep both directions exact against the model as it now stands.
  if (forward) s.inverse = undoOfThis;
  else s.forward = undoOfThis;
  position_ = forward ? position_ + 1 : position_ - 1;
  ++editCount_;

  const long long seq = ++seq_;
  // The revision a step makes is named as a step, so that the history never shows the undo of an
  // edit as that edit made again.
  const std::string named = L(forward ? "다시 실행 — {0}" : "실행 취소 — {0}", {s.label});
  Json body = {{"op", "$rows"},  {"rows", rows}, {"label", named}, {"step", forward ? "redo" : "undo"},
               {"client", clientId}, {"seq", seq}, {"base", revision}, {"ids", clientId + "-" + std::to_string(seq)}};
  Json out = {{"label", s.label}, {"body", body.dump()}, {"model", true}};
  return withModelChanges(std::move(out), diagramsBefore, modelsBefore);
}

} // namespace kestrova
