/*
 * Holds one open project: open reads it into the model and resets the edit history, exportTo
 * writes the model out, and the other methods report on it. In the history, position_ divides
 * steps_ into those that can be undone, before it, and those that can be redone, from it on.
 * Unsaved changes show as a difference between editCount_ and saved_.
 */
#include "Session.h"

#include "CoreError.h"
#include "Kinds.h"
#include "ProjectFile.h"
#include "Words.h"

#include <chrono>
#include <map>

namespace kestrova {
namespace {

std::string baseName(const std::string& fileName) {
  std::string name = fileName.substr(fileName.find_last_of("/\\") == std::string::npos
                                         ? 0
                                         : fileName.find_last_of("/\\") + 1);
  const auto dot = name.rfind('.');
  // A leading dot is kept, so ".demo" stays whole, while "a/b.tar.gz" gives "b.tar".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}


long long msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

std::string modelPath(const Model& model, const std::string& parentId) {
  std::vector<std::string> names;
  std::string at = parentId;
  // The step limit ends the walk even if the parents form a loop.
  for (size_t guard = 0; !at.empty() && guard < model.elements.size(); ++guard) {
    const Json* e = model.elements.find(at);
    if (!e) break;
    // Ancestors of other kinds are left out of the path, but the walk goes on through them.
    if (isContainerKind(text(*e, "type"))) names.push_back(text(*e, "name"));
    at = text(*e, "parent");
  }
  std::string path;
  // Names were gathered from the inside out, so they are joined in reverse.
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

Json Session::open(SqlDb& db, const std::string& fileName) {
  const auto start = std::chrono::steady_clock::now();
  // Reading comes before any change to the session, so if it throws, the project open until then
  // stays as it was.
  ReadResult read = readProject(db, fileName);
  const long long readMs = msSince(start);
  model_ = std::move(read.model);
  const std::string stored = text(model_.meta, "name");
  name_ = stored.empty() ? baseName(fileName) : stored;
  past_.reset();
  steps_.clear();
  position_ = 0;
  // Equal counters make the new project start out as not dirty.
  saved_ = editCount_ = revision_ = 0;
  applied_.clear();

  const auto listStart = std::chrono::steady_clock::now();
  Json opened = {{"name", name_}, {"warnings", read.warnings}, {"models", modelCount()}, {"diagrams", diagrams()}};
  opened["ms"] = {{"read", readMs}, {"list", msSince(listStart)}};
  const std::string database = text(model_.meta, "database");
  if (!database.empty()) opened["database"] = database;
  return opened;
}

void Session::exportTo(SqlDb& db) const {
  try {
    writeProject(model_, db);
  } catch (const SqlError& e) {
    // Database and JSON errors both reach the caller as a CoreError with a translatable message.
    throw CoreError(L("프로젝트 파일을 쓰지 못했습니다: {0}", {e.what()}));
  } catch (const Json::exception& e) {
    throw CoreError(L("프로젝트 파일을 쓰지 못했습니다: {0}", {e.what()}));
  }
}

Json Session::markSaved() {
  saved_ = editCount_;
  return editState();
}

Json Session::editState() const {
  Json state = {{"canUndo", position_ > 0},
                {"canRedo", position_ < steps_.size()},
                {"dirty", editCount_ != saved_},
                {"edits", static_cast<long long>(steps_.size())}};
  // The label of the last step done; the one at position_ is the next to redo.
  if (position_ > 0) state["undo"] = steps_[position_ - 1].label;
  if (position_ < steps_.size()) state["redo"] = steps_[position_].label;
  return state;
}

Json Session::diagrams() const {
  Json list = Json::array();
  for (const Json* d : model_.diagrams.ordered()) {
    const std::string id = text(*d, "id");
    const std::string parent = text(*d, "parent");
    Json info = {{"id", id},
                 {"name", text(*d, "name")},
                 {"type", text(*d, "type")},
                 {"shapes", model_.shapes.with("diagram", id).size()},
                 {"path", modelPath(model_, parent)}};
    if (!parent.empty()) info["parent"] = parent;
    list.push_back(std::move(info));
  }
  return list;
}

int Session::modelCount() const {
  return static_cast<int>(model_.elements.with("type", kind::Model).size());
}

} // namespace kestrova
