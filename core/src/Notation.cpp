/*
 * Looks up what a diagram type offers and how elements and relationships are drawn, from one
 * registry that the notation families fill. Lookups by diagram type go through of(), while lookups
 * by element or relationship type scan the registry in key order and take the first match. The
 * pointers and references they return point into static data that is not changed after it is
 * built.
 */
#include "Notation.h"

#include "Model.h"

#include <algorithm>

namespace kestrova::notation {
namespace {

// Built on the first call, so the family functions need no static initialisation order between
// files.
const Registry& registry() {
  static const Registry r = [] {
    Registry out;
    addClassNotations(out);
    addSequenceNotations(out);
    addC4Notations(out);
    addBpmnNotations(out);
    addBehaviourNotations(out);
    addEaNotations(out);
    addDatabaseNotations(out);
    return out;
  }();
  return r;
}

bool among(const std::vector<std::string>& types, const std::string& type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

ElementKind element(const char* tool, const char* type, const char* label, const char* vp, Figure figure, double w,
                    double h, const char* stem) {
  ElementKind k;
  k.tool = tool;
  k.type = type;
  k.label = label;
  k.vp = vp;
  k.figure = figure;
  k.w = w;
  k.h = h;
  k.stem = stem;
  return k;
}

ConnectorKind connector(const char* tool, const char* type, const char* label, const char* vp,
                        std::vector<std::string> from, std::vector<std::string> to, End head) {
  ConnectorKind c;
  c.tool = tool;
  c.type = type;
  c.label = label;
  c.vp = vp;
  c.from = std::move(from);
  c.to = std::move(to);
  c.head = head;
  return c;
}

const Notation& of(const std::string& diagramType) {
  static const Notation none;
  const auto it = registry().find(diagramType);
  return it == registry().end() ? none : it->second;
}

const ElementKind* elementTool(const std::string& diagramType, const std::string& tool) {
  for (const ElementKind& k : of(diagramType).elements)
    if (k.tool == tool) return &k;
  return nullptr;
}

const ConnectorKind* connectorTool(const std::string& diagramType, const std::string& tool) {
  for (const ConnectorKind& k : of(diagramType).connectors)
    if (k.tool == tool) return &k;
  return nullptr;
}

const ElementKind* figureOf(const std::string& type) {
  for (const auto& [diagram, n] : registry())
    for (const ElementKind& k : n.elements)
      if (k.type == type) return &k;
  return nullptr;
}

// A kind with empty props matches any element of its type, so a kind told apart by its props must
// be met earlier in the scan to be found.
const ConnectorKind* lineOf(const Json& element) {
  const std::string type = text(element, "type");
  for (const auto& [diagram, n] : registry())
    for (const ConnectorKind& k : n.connectors) {
      if (k.type != type) continue;
      bool carries = true;
      for (const auto& [key, value] : k.props.items())
        if (!element.contains(key) || element[key] != value) carries = false;
      if (carries) return &k;
    }
  return nullptr;
}

const ConnectorKind* connectorOf(const std::string& type) {
  for (const auto& [diagram, n] : registry())
    for (const ConnectorKind& k : n.connectors)
      if (k.type == type) return &k;
  return nullptr;
}

// Both end lists must accept the types before the extra rules count. A use-case association lists
// UseCase at both ends, yet UseCase to UseCase fails because its either list asks for an Actor. A
// generalization from Actor to UseCase passes the lists but fails on sameKind.
bool joins(const ConnectorKind& c, const std::string& fromType, const std::string& toType) {
  if (!among(c.from, fromType) || !among(c.to, toType)) return false;
  if (!c.either.empty() && !among(c.either, fromType) && !among(c.either, toType)) return false;
  return !c.sameKind || fromType == toType;
}

} // namespace kestrova::notation
