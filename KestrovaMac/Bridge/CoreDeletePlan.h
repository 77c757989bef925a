#pragma once
// What the core answers when asked how to delete shapes or a diagram, and how a diagram differs
// from a past revision. The plans are carried out by the caller, one ordinary edit per step.
#include "CoreRecords.h"

namespace CoreRecord {

struct DeletePlan {
  struct Step {
    QString op;
    // The positional arguments; the key must be there, but it may hold null.
    JSONValue args;
    // A condition for the core's `has`: the step runs only while it holds.
    std::optional<QString> needs;

    // The arguments for the edit: the elements of `args` when it is an array, else none.
    std::vector<nlohmann::json> argList() const;

    static Step decode(const nlohmann::json& json);
    bool operator==(const Step&) const = default;
  };

  QList<Step> steps;
  std::optional<QString> ask;
  // When present nothing is to be run: the text says why.
  std::optional<QString> refusal;

  static DeletePlan decode(const nlohmann::json& json);
  bool operator==(const DeletePlan&) const = default;
};

// Every field is optional: an empty object is a plan that runs nothing.
struct DiagramDeletePlan {
  std::optional<QList<DeletePlan::Step>> steps;
  std::optional<QList<QString>> deleting; // names of the elements that go with the diagram
  std::optional<QList<QString>> kept;     // names of its elements that stay in the model
  std::optional<QString> ask;
  std::optional<QString> refusal;

  static DiagramDeletePlan decode(const nlohmann::json& json);
  bool operator==(const DiagramDeletePlan&) const = default;
};

// How many things of a diagram differ from the past revision held beside the model.
struct CompareCounts {
  std::int64_t added = 0;
  std::int64_t changed = 0;
  std::int64_t removed = 0;

  // Lenient on purpose: a missing or non-integral count is 0; none when the value is no object.
  static std::optional<CompareCounts> from(const nlohmann::json& json);
  bool operator==(const CompareCounts&) const = default;
};

} // namespace CoreRecord
