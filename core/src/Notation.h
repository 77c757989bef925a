#pragma once
// What each kind of diagram offers beyond tables: the element kinds a user places (with how they
// are drawn and what a new one starts with) and the connectors between them (with which kinds
// each end may join and how the line ends look). One table per element family, registered in
// Notation*.cpp; the palette, the creating edits and the scenes all read it, so a kind is
// described once.
#include "Json.h"

#include <map>
#include <string>
#include <vector>

namespace kestrova {

class Tx;

namespace notation {

// The outline a box of the kind is drawn with.
enum class Figure {
  Box,      // plain rectangle
  Rounded,  // rounded rectangle: tasks, states, actions, use-case steps
  Ellipse,  // use cases, process starts
  Diamond,  // gateways, decisions
  Circle,   // events (ring), "thick" for end events, "double" for intermediate ones
  Dot,      // initial nodes: a filled circle
  Bullseye, // final nodes
  Bar,      // fork and join
  Actor,    // a stick figure with the name below
  Lifeline, // a head box with a dashed line down
  Frame,    // a frame with a name tag in its top-left corner (fragments, references, screens)
  Document, // a page with a wavy bottom
  Folder,   // a folder with a tab
  Cylinder, // data stores, sequences
  Chevron,  // process steps
  Field,    // an input field with its label
  Listing,  // a banded box that lists the element's members (procedures, triggers, columns)
};

// The end of a line.
enum class End { None, Filled, Open, Hollow, Circle, HollowDiamond, FilledDiamond, Cross };

struct ElementKind {
  std::string tool;  // palette tool id, unique within its diagram kind
  std::string type;  // element type
  std::string label; // Korean source text
  std::string vp;
  Figure figure = Figure::Box;
  double w = 120, h = 60; // a new one's frame
  std::string stem;       // new names are stem + number; empty: new ones are unnamed
  Json props = Json::object(); // fields every new one starts with
  bool area = false;           // dragged out over other boxes and drawn behind them
  std::string edit = "name";   // what the window opens on a new one ("" for nothing)
  std::vector<std::string> members; // child kinds a Listing box shows
  std::string variant;              // a figure's variant: "thick", "double", "filled", "+", "x", ...
  // Children every new one starts with (an operand of a fragment).
  void (*made)(Tx& tx, const std::string& element) = nullptr;
  std::string icon; // a drawn icon of its own; empty: the figure drawn small
};

// A kind with the usual defaults; the tables adjust the rest field by field.
ElementKind element(const char* tool, const char* type, const char* label, const char* vp, Figure figure, double w,
                    double h, const char* stem);

struct ConnectorKind {
  std::string tool;
  std::string type;
  std::string label;
  std::string vp;
  std::vector<std::string> from, to; // element types each end may join
  Json props = Json::object();
  bool single = false;   // joins a box to itself with one click
  bool sameKind = false; // both ends of one type (generalisations)
  std::vector<std::string> either; // when set, at least one end is of these types
  bool dashed = false;
  End head = End::Open;  // at the "to" end
  End tail = End::None;  // at the "from" end
  std::string stereotype; // shown over the line, e.g. «include»
};

ConnectorKind connector(const char* tool, const char* type, const char* label, const char* vp,
                        std::vector<std::string> from, std::vector<std::string> to, End head = End::Open);

struct Notation {
  std::vector<ElementKind> elements;
  std::vector<ConnectorKind> connectors;
};

// The notation of a diagram type; empty for types without one.
const Notation& of(const std::string& diagramType);
const ElementKind* elementTool(const std::string& diagramType, const std::string& tool);
const ConnectorKind* connectorTool(const std::string& diagramType, const std::string& tool);
// How an element type is drawn, from the first notation that names it; null when none does.
const ElementKind* figureOf(const std::string& type);
// How a relationship element is drawn: the first connector kind of its type whose props it
// carries (a return message carries "sort": "reply"); null when none matches.
const ConnectorKind* lineOf(const Json& element);
// The first connector kind of a relationship type; null when no notation names it.
const ConnectorKind* connectorOf(const std::string& type);
// Whether a connector may join elements of these types.
bool joins(const ConnectorKind& c, const std::string& fromType, const std::string& toType);

// The families' tables (Notation*.cpp), each adding the diagram types it draws.
using Registry = std::map<std::string, Notation>;
void addClassNotations(Registry& r);
void addSequenceNotations(Registry& r);
void addC4Notations(Registry& r);
void addBpmnNotations(Registry& r);
void addBehaviourNotations(Registry& r); // state machine, use case, activity
void addEaNotations(Registry& r);        // process step, form, document cabinet
void addDatabaseNotations(Registry& r);  // the database extras of ER diagrams

} // namespace notation
} // namespace kestrova
