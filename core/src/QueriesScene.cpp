// Drawing the model: scenes of diagrams and of edits being dragged, pictures, line geometry, the
// line menu and the palette.
#include "Comparison.h"
#include "CoreError.h"
#include "Queries.h"
#include "Scene.h"
#include "SceneFile.h"
#include "SceneLines.h"
#include "SceneTools.h"
#include "Words.h"

#include <map>
#include <mutex>

namespace kestrova {
namespace {

// Line geometry depends on the drawing options (comments widen tables, and routes follow the
// boxes), but the host asks for it without them, right after drawing the diagram: it gets the
// lines of the scene last drawn for its session.
std::mutex lastViewLock;
std::map<const Session*, Json>& lastViews() {
  static std::map<const Session*, Json> views;
  return views;
}

void rememberView(const Session& session, const Json& view) {
  std::lock_guard<std::mutex> hold(lastViewLock);
  lastViews()[&session] = view;
}

Json lastView(const Session& session) {
  std::lock_guard<std::mutex> hold(lastViewLock);
  const auto it = lastViews().find(&session);
  return it == lastViews().end() ? Json::object() : it->second;
}

// What the scenes last drawn for a session held, by diagram and drawing options, so that the next
// scene of one can be written as a change of it. A few kinds per session: the canvas's, and the
// odd picture or print drawn with other options.
std::mutex memoryLock;
std::map<const Session*, std::map<std::string, scene::SceneMemory>>& memories() {
  static std::map<const Session*, std::map<std::string, scene::SceneMemory>> all;
  return all;
}
constexpr size_t kMemoriesPerSession = 4;

bool flagArg(const Json& args, size_t i, const char* query) {
  if (i >= args.size() || args[i].is_null()) return false;
  if (!args[i].is_boolean()) throw CoreError(L("'{0}' 의 {1}번째 값은 참/거짓이어야 합니다", {query, std::to_string(i + 1)}));
  return args[i].get<bool>();
}

Json viewArg(const Json& args, size_t i) {
  return i < args.size() && args[i].is_object() ? args[i] : Json::object();
}

// [diagram, dark, view, base | null]: the scene document as text (a JSON string), written once
// rather than built as a tree; a change of the scene named `base` when the core still knows it.
Json sceneQuery(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "scene");
  const bool dark = flagArg(args, 1, "scene");
  const Json view = viewArg(args, 2);
  const std::string base = queryOptionalText(args, 3, "scene").value_or(std::string());
  rememberView(session, view);
  const auto past = heldComparison(session);
  if (past) return scene::diagramScene(session.model(), past.get(), diagram, dark, view, session.measure());
  const std::string key = diagram + (dark ? "\n1\n" : "\n0\n") + view.dump();
  scene::SceneMemory memory;
  {
    std::lock_guard<std::mutex> hold(memoryLock);
    auto& mine = memories()[&session];
    if (const auto it = mine.find(key); it != mine.end()) memory = std::move(it->second);
  }
  std::string document =
      scene::diagramScene(session.model(), nullptr, diagram, dark, view, session.measure(), &memory, base);
  std::lock_guard<std::mutex> hold(memoryLock);
  auto& mine = memories()[&session];
  if (!mine.count(key) && mine.size() >= kMemoriesPerSession) mine.erase(mine.begin());
  mine[key] = std::move(memory);
  return document;
}

// [diagram, op, args as JSON text, dark, view]
Json previewQuery(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "previewPart");
  const std::string op = queryText(args, 1, "previewPart");
  Json opArgs = Json::parse(queryText(args, 2, "previewPart"), nullptr, false);
  if (!opArgs.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {op}));
  return scene::previewScene(session.model(), diagram, op, opArgs, flagArg(args, 3, "previewPart"), viewArg(args, 4),
                             session.measure());
}

// [key]: the picture as gzip data in base64; null when there is none.
Json fileQuery(const Session& session, const Json& args) {
  const auto bytes = scene::pictureGzip(session.model(), queryText(args, 0, "file"));
  return bytes ? Json(scene::base64Encode(*bytes)) : Json(nullptr);
}

// [diagram, generation | null]: the lines of the scene of that generation when it was the last
// drawn of its kind, else laid out anew.
Json linesQuery(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "lines");
  if (const auto generation = queryOptionalText(args, 1, "lines")) {
    std::lock_guard<std::mutex> hold(memoryLock);
    for (const auto& [key, memory] : memories()[&session])
      if (memory.generation == *generation && key.compare(0, diagram.size() + 1, diagram + "\n") == 0)
        return memory.lines;
  }
  return scene::diagramLines(session.model(), diagram, lastView(session), session.measure());
}

// [diagram, shape, bend | null]
Json lineMenuQuery(const Session& session, const Json& args) {
  std::optional<long long> bend;
  if (args.size() > 2 && args[2].is_number()) bend = static_cast<long long>(args[2].get<double>());
  return scene::lineMenu(session.model(), queryText(args, 0, "lineMenu"), queryText(args, 1, "lineMenu"), bend,
                         lastView(session), session.measure());
}

// [diagram]
Json toolsQuery(const Session& session, const Json& args) {
  return scene::paletteTools(session.model(), queryText(args, 0, "tools"));
}

// [diagram, tool, first | null]
Json toolHintQuery(const Session& session, const Json& args) {
  return scene::toolHint(session.model(), queryText(args, 0, "toolHint"), queryText(args, 1, "toolHint"),
                         queryOptionalText(args, 2, "toolHint"));
}

// [diagram, tool, first | null, shape]
Json pickToolEndQuery(const Session& session, const Json& args) {
  return scene::pickToolEnd(session.model(), queryText(args, 0, "pickToolEnd"), queryText(args, 1, "pickToolEnd"),
                            queryOptionalText(args, 2, "pickToolEnd"), queryText(args, 3, "pickToolEnd"));
}

// [diagram, request as JSON text]
Json createRequestQuery(const Session& session, const Json& args) {
  const Json request = Json::parse(queryText(args, 1, "createRequest"), nullptr, false);
  if (request.is_discarded()) throw CoreError(L("'{0}' 의 요청이 올바른 JSON 이 아닙니다", {"createRequest"}));
  return scene::createRequest(session.model(), queryText(args, 0, "createRequest"), request);
}

} // namespace

void addSceneQueries(QueryTable& q) {
  q["scene"] = sceneQuery;
  q["previewPart"] = previewQuery;
  q["file"] = fileQuery;
  q["lines"] = linesQuery;
  q["lineMenu"] = lineMenuQuery;
  q["tools"] = toolsQuery;
  q["toolHint"] = toolHintQuery;
  q["pickToolEnd"] = pickToolEndQuery;
  q["createRequest"] = createRequestQuery;
}

} // namespace kestrova
