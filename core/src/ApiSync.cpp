/*
 * Compares an edited API document with the one the class diagram would write now, and answers with
 * the edit steps that bring the diagram in line. Planner settles the schemas first, then the
 * operations, since linking an operation depends on which classes are new or going. Links that
 * involve a resource or class still to be made are handed back as operation key and schema name;
 * apiSyncMoves turns them into ids against the model as it stands after the steps. Nothing here
 * changes the model itself.
 */
#include "ApiSync.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "Kinds.h"
#include "OpenApi.h"
#include "OpenApiRead.h"
#include "Queries.h"
#include "SqlSchema.h"
#include "Words.h"

#include <algorithm>
#include <map>
#include <set>

namespace kestrova {
namespace {

// Methods whose operation shows the class it is linked to; the others never name one.
bool showsSchema(const std::string& method) {
  static const std::set<std::string> methods = {"get", "put", "post", "patch", "trace"};
  return methods.count(lowerAscii(method)) != 0;
}

// Missing, empty and blank texts all become empty, so going from one to another does not count as
// a change.
std::string shown(const std::optional<std::string>& s) { return trimmed(s.value_or("")); }

// Throws rather than answering; apiSyncPlan turns the exception into its error result.
void needClassDiagram(const Model& model, const std::string& diagram) {
  const Json* d = model.diagrams.find(diagram);
  if (!d) throw CoreError(L("다이어그램이 없습니다: {0}", {diagram}));
  if (text(*d, "type") != "ClassDiagram") throw CoreError(L("클래스 다이어그램에서만 API 문서를 적용할 수 있습니다"));
}

// The diagram's own document as it stands: the reading and what each part stands for.
struct Current {
  // ops and schemas point into the lists of doc. Those lists must not change once the maps are
  // filled, and a copied Current would still point into the one it was copied from.
  OpenApiDocument written;
  ApiDocument doc;
  std::map<std::string, const ApiOperation*> ops;
  std::map<std::string, const ApiSchema*> schemas;
};

Current current(const Model& model, const std::string& diagram) {
  Current c;
  c.written = openApiDocument(model, diagram);
  // Reads the written document back so that both sides of the comparison are ApiDocument values.
  c.doc = readApiValue(c.written.document);
  for (const ApiOperation& op : c.doc.operations) c.ops[op.key] = &op;
  for (const ApiSchema& s : c.doc.schemas) c.schemas[s.name] = &s;
  return c;
}

// Callers take the empty text as "no element behind this name" and skip the entry.
std::string elementOf(const std::map<std::string, std::string>& m, const std::string& key) {
  const auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

// name → type of the properties, as the diagram would hold them.
std::map<std::string, std::string> propTypes(const ApiSchema& s) {
  // As a map this ignores order, so moving properties around within a schema is not a change.
  std::map<std::string, std::string> out;
  for (const ApiProp& p : s.props) out[p.name] = p.modelType;
  return out;
}

Json attributesOf(const ApiSchema& s) {
  Json out = Json::array();
  for (const ApiProp& p : s.props) out.push_back({{"name", p.name}, {"type", p.modelType}});
  return out;
}

std::string countText(const char* words, std::size_t n) { return L(words, {std::to_string(n)}); }

class Planner {
public:
  // Keeps references to the model and the edited document, which must outlive the planner. The
  // present document is worked out once, here.
  Planner(const Model& model, const std::string& diagram, const ApiDocument& edited)
      : model_(model), diagram_(diagram), edited_(edited), now_(current(model, diagram)),
        scope_(SqlScope::diagram(model, diagram)) {}

  // schemas() has to run before operations(): it fills newSchemas_ and schemasRemoved_, which
  // decide whether an operation is linked now, linked later or not at all.
  Json plan() {
    for (const std::string& w : edited_.warnings) warn(w);
    info();
    schemas();
    operations();
    return answer();
  }

private:
  // Repeated warnings are dropped and the list stops at 100, so a large document cannot flood the
  // answer.
  void warn(const std::string& w) {
    if (warnings_.size() < 100 && std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) warnings_.push_back(w);
  }

  // The title, version and description come from the project and the diagram, not the text.
  void info() {
    if (edited_.title != now_.doc.title || edited_.version != now_.doc.version ||
        shown(edited_.description) != shown(now_.doc.description))
      warn(L("info 의 제목, 버전, 설명은 프로젝트와 다이어그램 이름에서 나옵니다"));
  }

  // Schemas are matched by name alone. Renaming User to Member therefore plans a new class Member
  // and the removal of User, not a rename.
  void schemas() {
    std::set<std::string> kept;
    for (const ApiSchema& s : edited_.schemas) {
      const auto there = now_.schemas.find(s.name);
      if (there == now_.schemas.end()) {
        newClasses_.push_back({{"name", s.name}, {"doc", shown(s.description)}, {"attributes", attributesOf(s)}});
        newSchemas_.insert(s.name);
        schemasAdded_.push_back(s.name);
        continue;
      }
      // Marked before the element is looked up, so a schema with no class behind it is not taken
      // for a removed one below.
      kept.insert(s.name);
      const ApiSchema& was = *there->second;
      const std::string id = elementOf(now_.written.schemaElements, s.name);
      if (id.empty()) continue;
      // The id is always there, so a size above 1 means that something really changed.
      Json change = {{"id", id}};
      if (shown(s.description) != shown(was.description)) change["doc"] = shown(s.description);
      if (propTypes(s) != propTypes(was)) change["attributes"] = attributesKeeping(s, was, id);
      // Stops at the first required property; one warning per schema is enough.
      for (const ApiProp& p : s.props)
        if (p.required) {
          warn(L("스키마 {0}: 필수 속성 표시는 다이어그램에 적용되지 않습니다", {s.name}));
          break;
        }
      if (change.size() > 1) {
        changedClasses_.push_back(std::move(change));
        touched_.push_back(id);
        schemasChanged_.push_back(s.name);
      }
    }
    for (const ApiSchema& s : now_.doc.schemas) {
      if (kept.count(s.name)) continue;
      const std::string id = elementOf(now_.written.schemaElements, s.name);
      if (id.empty()) continue;
      // A schema can stand for a class that this diagram does not cover. Its absence from the text
      // then gives a warning instead of a deletion.
      if (!scope_.covers(id)) {
        warn(L("스키마 {0} 의 클래스는 이 다이어그램에 없어 지우지 않습니다", {s.name}));
        continue;
      }
      removedClasses_.push_back(id);
      schemasRemoved_.push_back(s.name);
    }
  }

  // The attributes a schema asks for; one whose type reads as before keeps the type the model
  // holds ("BigDecimal" stays, though the document calls it a number).
  Json attributesKeeping(const ApiSchema& s, const ApiSchema& was, const std::string& cls) const {
    // Returns the whole attribute list in the order of the edited text, not just the differences.
    // The held type is kept when the property existed before, its document type is the same and
    // the class has an attribute of that name. A renamed property counts as new and takes the
    // document's type.
    const std::map<std::string, std::string> before = propTypes(was);
    std::map<std::string, std::string> held;
    // emplace keeps the first attribute when two share a name.
    for (const std::string& id : model_.elements.with("parent", cls))
      if (const Json* a = model_.elements.find(id); a && text(*a, "type") == kind::Attribute)
        held.emplace(text(*a, "name"), text(*a, "dataType"));
    Json out = Json::array();
    for (const ApiProp& p : s.props) {
      const auto b = before.find(p.name);
      const auto h = held.find(p.name);
      const bool same = b != before.end() && b->second == p.modelType && h != held.end();
      out.push_back({{"name", p.name}, {"type", same ? h->second : p.modelType}});
    }
    return out;
  }

  // The class a schema name stands for, or none; a name the document does not define is named.
  std::optional<std::string> classFor(const std::string& schema, const std::string& where) {
    // The answer has three forms. Empty text means no class is wanted, so an existing link is to
    // be cleared; an id is a class that can be linked now; nullopt means it cannot. A schema new
    // in this plan gives nullopt without a warning, because the caller puts that link off.
    if (schema.empty()) return std::string();
    const std::string id = elementOf(now_.written.schemaElements, schema);
    // A class about to be removed is no target: the deletion step runs before the links.
    if (!id.empty() && !std::count(schemasRemoved_.begin(), schemasRemoved_.end(), schema)) return id;
    if (!newSchemas_.count(schema)) warn(L("{0}: 스키마 {1} 이(가) 문서에 없어 잇지 않습니다", {where, schema}));
    return std::nullopt;
  }

  void operationWarnings(const ApiOperation& op, bool keepsContract) {
    if (op.deprecated) warn(L("{0}: deprecated 는 다이어그램에 적용되지 않습니다", {op.key}));
    if (!keepsContract && !showsSchema(op.method) && !op.schema.empty())
      warn(L("{0}: 이 메서드는 스키마를 보이지 않아 잇지 않습니다", {op.key}));
  }

  // Whether a resource keeps its operation's contract (then its bodies show their classes
  // whatever the method).
  bool keepsContract(const std::string& id, const Json& change) const {
    const Json* e = model_.elements.find(id);
    // The pending change is checked along with the model, since a contract this plan sets for the
    // first time is not on the element yet.
    for (const char* field : {"params", "request", "responses"})
      if (change.contains(field) || (e && e->contains(field))) return true;
    return false;
  }

  void operations() {
    // Operations that moved to another method or path keep their resource when the operation
    // id still names the old one.
    std::map<std::string, std::string> byOperationId; // operation id → key, of those gone
    std::set<std::string> editedKeys;
    // Just the operations missing from the edited text can have moved; one whose key is still
    // there is matched by its key.
    for (const ApiOperation& op : edited_.operations) editedKeys.insert(op.key);
    for (const ApiOperation& op : now_.doc.operations)
      if (!editedKeys.count(op.key) && op.operationId) byOperationId[*op.operationId] = op.key;

    std::set<std::string> kept;
    for (const ApiOperation& op : edited_.operations) {
      std::string key = op.key;
      // If listUsers moves from /users to /members, its new key is unknown, but its operation id
      // leads to the old key and the resource is updated instead of deleted and made again. The
      // check of kept stops a second operation with the same id from claiming that resource too.
      if (!now_.ops.count(key) && op.operationId) {
        const auto moved = byOperationId.find(*op.operationId);
        if (moved != byOperationId.end() && !kept.count(moved->second)) key = moved->second;
      }
      const auto there = now_.ops.find(key);
      if (there == now_.ops.end()) {
        // A new resource keeps the operation's whole contract.
        operationWarnings(op, true);
        added(op, op.schema);
        continue;
      }
      kept.insert(key);
      const ApiOperation& was = *there->second;
      const std::string id = elementOf(now_.written.operationElements, key);
      if (id.empty()) continue;
      Json change = {{"id", id}};
      // The keys differ only after a move, so the resource takes the new method and path.
      if (key != op.key) {
        change["method"] = upperAscii(op.method);
        change["uri"] = op.path;
      }
      if (shown(op.summary) != shown(was.summary)) change["summary"] = shown(op.summary);
      if (shown(op.description) != shown(was.description)) change["doc"] = shown(op.description);
      // Parameters, request body and responses: the resource keeps them as the text now has them.
      const Json edited = apiImportResource(op), before = apiImportResource(was);
      // Missing and null compare as equal. A part that the edited text no longer has is written
      // out as null for the request and as an empty list for the others, so the change names the
      // clearing explicitly.
      for (const char* field : {"params", "request", "responses"})
        if (edited.value(field, Json()) != before.value(field, Json()))
          change[field] = edited.contains(field) ? edited[field] : field == std::string("request") ? Json() : Json::array();
      // Needs the contract fields above already in change.
      const bool keeps = keepsContract(id, change);
      operationWarnings(op, keeps);
      // Where the method shows no schema and the resource keeps no contract, the wanted schema is
      // empty, whatever the text says.
      const std::string wantSchema = showsSchema(op.method) || keeps ? op.schema : std::string();
      bool linkChanged = false;
      if (wantSchema != was.schema) {
        // An empty class id is still a value here, and the pair then clears the link.
        if (const auto cls = classFor(wantSchema, op.key)) {
          links_.push_back(Json::array({id, *cls}));
          linkChanged = true;
        } else if (newSchemas_.count(wantSchema)) {
          // The class has no id until the import step has run. op.key is the new key, the one
          // apiSyncMoves will find after a move.
          later_.push_back(Json::array({op.key, wantSchema}));
          linkChanged = true;
        }
      }
      if (change.size() > 1) {
        changedResources_.push_back(change);
        touched_.push_back(id);
      }
      // A changed link alone also lists the operation as changed; a moved one appears as old key →
      // new key.
      if (change.size() > 1 || linkChanged) pathsChanged_.push_back(key == op.key ? op.key : key + " → " + op.key);
    }
    // What was neither matched by key nor claimed by a move is gone from the text, so its resource
    // is deleted.
    for (const ApiOperation& op : now_.doc.operations) {
      if (kept.count(op.key)) continue;
      const std::string id = elementOf(now_.written.operationElements, op.key);
      if (id.empty()) continue;
      removedResources_.push_back(id);
      pathsRemoved_.push_back(op.key);
    }
  }

  void added(const ApiOperation& op, const std::string& schema) {
    Json r = apiImportResource(op);
    r["summary"] = shown(op.summary);
    r["doc"] = shown(op.description);
    // The name goes back in only for a class made in the same step. A link to an existing class
    // goes to later_, because links_ needs the resource's id and there is none yet.
    r.erase("schema");
    if (newSchemas_.count(schema)) r["schema"] = schema;
    else if (!schema.empty() && classFor(schema, op.key)) later_.push_back(Json::array({op.key, schema}));
    newResources_.push_back(std::move(r));
    pathsAdded_.push_back(op.key);
  }

  // needs lists the element ids the step relies on, stored as JSON text rather than as an object.
  static Json step(const char* op, Json args, Json needs = nullptr) {
    Json s = {{"op", op}, {"args", std::move(args)}};
    if (!needs.is_null()) s["needs"] = needs.dump();
    return s;
  }

  // The steps run in a fixed order: import, delete, update, link. Groups with nothing in them add
  // no step, so an unchanged document gives an empty list.
  Json answer() {
    Json steps = Json::array();
    if (!newResources_.empty() || !newClasses_.empty())
      steps.push_back(step("importOpenApi", Json::array({diagram_, {{"resources", newResources_}, {"classes", newClasses_}}})));
    // What goes, goes first: the updates and links after it name only what stays.
    Json gone = Json::array();
    for (const std::string& id : removedResources_) gone.push_back(id);
    for (const std::string& id : removedClasses_) gone.push_back(id);
    if (!gone.empty()) steps.push_back(step("deleteElements", Json::array({gone}), {{"elements", gone}}));

    if (!changedResources_.empty() || !changedClasses_.empty())
      steps.push_back(step("updateApi", Json::array({diagram_, {{"resources", changedResources_}, {"classes", changedClasses_}}}),
                           {{"elements", touched_}}));
    if (!links_.empty()) {
      Json ids = Json::array();
      for (const Json& l : links_) {
        ids.push_back(l[0]);
        // An empty class id means the link is cleared, so there is no second element for the step
        // to rely on.
        if (!l[1].get<std::string>().empty()) ids.push_back(l[1]);
      }
      steps.push_back(step("linkApi", Json::array({diagram_, links_}), {{"elements", ids}}));
    }
    std::vector<std::string> parts;
    // Counts of zero are left out, giving for example "경로 1개 추가, 스키마 2개 변경".
    const auto part = [&](const char* words, std::size_t n) {
      if (n) parts.push_back(countText(words, n));
    };
    part("경로 {0}개 추가", pathsAdded_.size());
    part("경로 {0}개 변경", pathsChanged_.size());
    part("경로 {0}개 삭제", pathsRemoved_.size());
    part("스키마 {0}개 추가", schemasAdded_.size());
    part("스키마 {0}개 변경", schemasChanged_.size());
    part("스키마 {0}개 삭제", schemasRemoved_.size());
    std::string summary;
    for (const std::string& p : parts) summary += (summary.empty() ? "" : ", ") + p;
    if (summary.empty()) summary = L("바뀐 것 없음");
    // "links" carries later_, not links_, whose pairs are already in the linkApi step. It is the
    // part of the plan that apiSyncMoves reads back.
    return {{"steps", steps},
            {"summary", summary},
            {"warnings", warnings_},
            {"added", pathsAdded_},
            {"changed", pathsChanged_},
            {"removed", pathsRemoved_},
            {"schemasRemoved", schemasRemoved_},
            {"links", later_}};
  }

  const Model& model_;
  const std::string diagram_;
  const ApiDocument& edited_;
  const Current now_;
  const SqlScope scope_;
  std::vector<std::string> warnings_;
  std::vector<std::string> pathsAdded_, pathsChanged_, pathsRemoved_, schemasAdded_, schemasChanged_, schemasRemoved_;
  std::set<std::string> newSchemas_;
  Json newResources_ = Json::array(), newClasses_ = Json::array();
  Json changedResources_ = Json::array(), changedClasses_ = Json::array();
  // Ids of the changed classes and resources together, as the needs of the update step.
  Json touched_ = Json::array();
  // links_ holds pairs of resource id and class id, later_ pairs of operation key and schema name.
  Json links_ = Json::array(), later_ = Json::array();
  std::vector<std::string> removedResources_, removedClasses_;
};

// [diagramId, reading]: the plan, or {error}.
Json apiSyncPlanQuery(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "imports.apiSyncPlan");
  // Checked by hand because the reading is passed on as JSON, not as text like the other
  // arguments.
  if (args.size() < 2) throw CoreError(L("'{0}' 의 2번째 값이 없습니다", {"imports.apiSyncPlan"}));
  return apiSyncPlan(session.model(), diagram, args[1]);
}

// [diagramId, plan as JSON text]
Json apiSyncMovesQuery(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "imports.apiSyncMoves");
  // Parsing without exceptions gives a discarded value for bad text, which is not an object, so
  // apiSyncMoves answers with an empty list.
  const Json plan = Json::parse(queryText(args, 1, "imports.apiSyncMoves"), nullptr, false);
  return apiSyncMoves(session.model(), diagram, plan);
}

// [diagramId, method?, path?, schema?]: the shape's id as text, empty when none.
Json apiShapeQuery(const Session& session, const Json& args) {
  const char* q = "imports.apiShape";
  return apiShape(session.model(), queryText(args, 0, q), queryOptionalText(args, 1, q), queryOptionalText(args, 2, q),
                  queryOptionalText(args, 3, q));
}

} // namespace

// The diagram is checked before the reading is interpreted, and the limits on operations and
// schemas before any comparison. A CoreError from any of these comes back as {error}; other
// exceptions pass through.
Json apiSyncPlan(const Model& model, const std::string& diagram, const Json& reading) {
  try {
    needClassDiagram(model, diagram);
    const ApiDocument edited = readApiReading(reading);
    if (edited.operations.size() > kMaxApiItems)
      return {{"error", L("한 번에 적용할 수 있는 오퍼레이션은 {0}개까지입니다: {1}개",
                          {std::to_string(kMaxApiItems), std::to_string(edited.operations.size())})}};
    if (edited.schemas.size() > kMaxApiItems)
      return {{"error", L("한 번에 적용할 수 있는 스키마는 {0}개까지입니다: {1}개",
                          {std::to_string(kMaxApiItems), std::to_string(edited.schemas.size())})}};
    return Planner(model, diagram, edited).plan();
  } catch (const CoreError& e) {
    return {{"error", e.what()}};
  }
}

// Meant for the model after the plan's steps have been applied: the document is written afresh, so
// resources and classes made by the import now have ids. Anything that does not resolve is
// skipped, and the answer is an empty list or one linkApi step.
Json apiSyncMoves(const Model& model, const std::string& diagram, const Json& plan) {
  Json moves = Json::array();
  if (!plan.is_object() || !plan.contains("links") || !plan["links"].is_array() || !model.diagrams.has(diagram)) return moves;
  const Current now = current(model, diagram);
  Json pairs = Json::array();
  std::set<std::string> seen;
  for (const Json& l : plan["links"]) {
    if (!l.is_array() || l.size() != 2 || !l[0].is_string() || !l[1].is_string()) continue;
    const std::string key = l[0], schema = l[1];
    const auto op = now.ops.find(key);
    // Skips an operation that is gone or already shows the wanted schema, so asking again after
    // the links are made yields nothing.
    if (op == now.ops.end() || op->second->schema == schema) continue;
    const std::string resource = elementOf(now.written.operationElements, key);
    const std::string cls = elementOf(now.written.schemaElements, schema);
    // Each resource is linked once, by the first pair that resolves. The insert comes last in the
    // test, so a pair without a class does not use up the resource's turn.
    if (resource.empty() || cls.empty() || !seen.insert(resource).second) continue;
    pairs.push_back(Json::array({resource, cls}));
    if (pairs.size() == kMaxApiItems) break;
  }
  if (!pairs.empty()) moves.push_back({{"op", "linkApi"}, {"args", Json::array({diagram, pairs})}});
  return moves;
}

std::string apiShape(const Model& model, const std::string& diagram, const std::optional<std::string>& method,
                     const std::optional<std::string>& path, const std::optional<std::string>& schema) {
  if (!model.diagrams.has(diagram)) return {};
  const OpenApiDocument written = openApiDocument(model, diagram);
  std::string element;
  // Method and path go first; the schema is tried only when they are not both given or lead to no
  // element.
  if (method && path) element = elementOf(written.operationElements, apiOperationKey(*method, *path));
  if (element.empty() && schema) element = elementOf(written.schemaElements, *schema);
  if (element.empty()) return {};
  // The same element may have shapes on several diagrams, so the first one on the requested
  // diagram is taken.
  for (const std::string& id : model.shapes.with("element", element)) {
    const Json* shape = model.shapes.find(id);
    if (shape && text(*shape, "diagram") == diagram) return id;
  }
  return {};
}

void addApiSyncQueries(QueryTable& q) {
  q["imports.apiSyncPlan"] = apiSyncPlanQuery;
  q["imports.apiSyncMoves"] = apiSyncMovesQuery;
  q["imports.apiShape"] = apiShapeQuery;
}

} // namespace kestrova
