#pragma once
// The three-dimensional view's data: the tables around a centre table (the carousel), the ER
// diagrams stacked as floors (the layers), and the cards' contents. Answers are plain JSON records
// that the application decodes strictly; placement is ours, the routes follow the 2D lines.
#include "Model.h"

#include <optional>
#include <string>

namespace kestrova::space {

// The most ER diagrams that become floors, and the most ids one "cards" question takes.
inline constexpr size_t kMaxFloors = 12;
inline constexpr size_t kMaxCards = 5000;
// Column lines a card shows under its header before its overflow line.
inline constexpr int kCardRows = 8;

// {focus?, depth, tables}: the table that the view opens on (the hint's table when the hint is a
// table or one of its shapes, else the diagram's first table, else the project's first).
Json start(const Model& model, const std::optional<std::string>& diagram, const std::optional<std::string>& hint);
// [{id, name, comment}] of every table, in model order.
Json tables(const Model& model);
// {placed, links}: the centre table, its parents above, its children around it and (depth 2)
// their children below. An unknown focus gives null.
Json carousel(const Model& model, const std::string& focus, int depth);
// {floors, placed, links, routes} as JSON text: ER diagrams as floors: "related" takes the diagram
// and those sharing a table with it, "all" every ER diagram, at most kMaxFloors either way.
std::string layers(const Model& model, const std::optional<std::string>& diagram, const std::string& scope);
// {rows, cards: {id: card}} for the ids (a JSON array; its first kMaxCards count) that are
// tables or views; `comments` shows comments in place of names where a comment is given.
Json cards(const Model& model, const Json& ids, bool comments);
// {diagram, shape} of a shape of the table: on the diagram when it is there, else on the first ER
// diagram that shows it; null when no diagram does.
Json shapeOf(const Model& model, const std::optional<std::string>& diagram, const std::string& table);

// The ER end mark for a multiplicity text ("1", "0..1", "1..*", "0..*", …); `fallback` for none.
std::string endMark(const std::string& multiplicity, const char* fallback);

} // namespace kestrova::space
