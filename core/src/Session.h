#pragma once
// One open project in the core: its model, file name and edit state. The script facade and the
// server each hold one per open project.
#include "Executor.h"
#include "Model.h"
#include "Sql.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

namespace erwin {
struct File;
}

class Session {
public:
  // Reads the project from `db`, replacing whatever was open; answers the opened record
  // {name, warnings, ms, database?, models, diagrams}.
  Json open(SqlDb& db, const std::string& fileName);
  // Writes the open model into the empty database `db`.
  void exportTo(SqlDb& db) const;

  Json markSaved();
  Json editState() const;
  // Every diagram as {id, name, type, shapes, parent?, path}, in the model's order.
  Json diagrams() const;
  int modelCount() const;

  // Edits (core/docs/edit-protocol.md). Bodies are checked against the open model before they go.
  std::string opBody(const std::string& op, const Json& args, const std::string& clientId);
  // The server's answer {revision, change} to this client's own edit.
  Json applyAnswer(const Json& answer);
  // Another member's change: its rows (as the live channel delivers them) or a whole answer.
  Json applyRemote(const Json& change);
  // The server's answer to an undo or redo step.
  Json adopt(const Json& answer);
  // Undoes (forward false) or redoes one of this client's edits at once and answers the step's
  // body for the server; null when there is nothing to step.
  Json stepBack(bool forward, long long revision, const std::string& clientId);

  // Undo grouping: how many of this client's edits are in the history before the current place,
  // and merging the last `count` of them into one undo step named `label`.
  long long editCount() const { return static_cast<long long>(position_); }
  void groupLast(long long count, const std::string& label);
  // Merges the undo steps that these edits made (each named by the "edit" of its answer) into one
  // named `label`, only when they are the last steps before the current place with no other edit
  // among them; answers whether it merged. Edits that made no step are passed over.
  bool groupEdits(const std::vector<std::string>& edits, const std::string& label);

  void setMeasure(Measure measure) { measure_ = std::move(measure); }
  const Measure& measure() const { return measure_; }
  long long revision() const { return revision_; }

  // A past revision held beside the open project for comparisons; dropped when another project opens.
  // It is no part of the model, so a query may set it.
  void holdPast(std::shared_ptr<const Model> past) const { past_ = std::move(past); }
  std::shared_ptr<const Model> heldPast() const { return past_; }

  // The ERwin file read last; it outlives the project that is open, since its import opens a new
  // project before asking about the file again.
  void holdErwin(std::shared_ptr<const erwin::File> file) const { erwin_ = std::move(file); }
  std::shared_ptr<const erwin::File> heldErwin() const { return erwin_; }

  const Model& model() const { return model_; }
  Model& model() { return model_; }
  const std::string& name() const { return name_; }

private:
  struct Step {
    std::string label;
    Json forward;    // rows that make the edit
    Json inverse;    // rows that take it back
    std::string key; // "client#seq" of the edit that made it
  };
  Json apply(const Json& answer);
  Json withModelChanges(Json answer, const Json& diagramsBefore, int modelsBefore) const;

  Model model_;
  std::string name_;
  std::vector<Step> steps_;
  size_t position_ = 0;       // steps before this index are done
  long long saved_ = 0;       // the edit count at the last save mark
  long long editCount_ = 0;   // rises with every change applied
  long long revision_ = 0;
  long long seq_ = 0;
  std::string clientId_;
  std::set<std::string> applied_; // "client#seq" of changes already in the model
  Measure measure_ = approximateWidth;
  mutable std::shared_ptr<const Model> past_;
  mutable std::shared_ptr<const erwin::File> erwin_;
};

// The names of the models and packages above `parentId`, outermost first, joined by "/".
std::string modelPath(const Model& model, const std::string& parentId);

} // namespace kestrova
