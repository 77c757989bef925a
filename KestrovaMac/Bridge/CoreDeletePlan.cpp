/*
 * Reads the core's delete plans and comparison counts out of JSON. The plans are strict about the
 * shape of a step, which decodes the same way in both kinds of plan, while the counts fall back to
 * zero. Nothing is run here: a step only hands out its operation, arguments and condition.
 */
#include "CoreDeletePlan.h"

namespace CoreRecord {

std::vector<nlohmann::json> DeletePlan::Step::argList() const {
  std::vector<nlohmann::json> out;
  if (const auto* items = args.array()) {
    out.reserve(items->size());
    for (const auto& item : *items) out.push_back(item.any());
  }
  return out;
}

DeletePlan::Step DeletePlan::Step::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "DeletePlan.Step");
  Step out;
  out.op = Field::text(o, "op");
  // Present but null is an empty argument list to the caller; absent is a broken step.
  const auto args = o.find("args");
  if (args == o.end()) throw DecodeError("\"args\": missing");
  out.args = JSONValue::decode(*args);
  out.needs = Field::optionalText(o, "needs");
  return out;
}

DeletePlan DeletePlan::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "DeletePlan");
  // ask and refusal have the same type and are filled by position, so swapping them would compile
  // and show a refusal as a question.
  return DeletePlan{records<Step>(Field::array(o, "steps")), Field::optionalText(o, "ask"), Field::optionalText(o, "refusal")};
}

DiagramDeletePlan DiagramDeletePlan::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "DiagramDeletePlan");
  DiagramDeletePlan out;
  // An absent list stays none, which differs from an empty one; DeletePlan has no such state for
  // its steps.
  if (const auto* steps = Field::optionalArray(o, "steps")) out.steps = records<DeletePlan::Step>(*steps);
  out.deleting = Field::optionalTextList(o, "deleting");
  out.kept = Field::optionalTextList(o, "kept");
  out.ask = Field::optionalText(o, "ask");
  out.refusal = Field::optionalText(o, "refusal");
  return out;
}

std::optional<CompareCounts> CompareCounts::from(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto count = [&json](const char* key) -> std::int64_t {
    const auto* value = Field::find(json, key);
    // true is not a count, though a lenient reader might take it for 1.
    if (!value || !value->is_number()) return 0;
    // Caught for each count, so one bad value does not cost the others: added 3 with removed 1.5
    // gives 3, 0, 0.
    try {
      return Field::asInteger(*value, key);
    } catch (const DecodeError&) {
      return 0;
    }
  };
  return CompareCounts{count("added"), count("changed"), count("removed")};
}

} // namespace CoreRecord
