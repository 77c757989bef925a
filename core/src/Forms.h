#pragma once
// The dictionaries the application's forms are drawn from: the property form of one element,
// the in-place quick editor of a shape or of one row in it, the table specification, the shared
// choice lists, and parameter texts read into rows. Each answer is a JSON object (null when there
// is nothing to show); the forms read it key by key and tolerate what is missing.
#include "Model.h"
#include "ParameterText.h"

#include <optional>
#include <string>

namespace kestrova::forms {

// {kind?, node, type, typeName (the kind's display name), name, spec?, delete?: {label, op, ask?}, ...the kind's own keys}.
// `kind` picks the window's sub-form; null for an id that names no element.
Json formOf(const Model& model, const std::string& node);

// The quick editor of the shape at a point (diagram coordinates): a member row under the point,
// else the shape's own: {kind, node?, shape, box: {x, y, w, h}, text, ...}. Null when the shape
// is not on the diagram or shows nothing that can be edited in place.
Json inlineAt(const Model& model, const std::string& diagram, const std::string& shape, double x, double y);
// The quick editor of one member row (a column, attribute, operation, procedure, trigger or
// operand) of the element the shape shows; null when the row is not one of its members.
Json inlineRow(const Model& model, const std::string& diagram, const std::string& shape, const std::string& row);

// The table specification of a table or view, by element or shape id (a shape looked up on the
// diagram when one is given): {id, name, view, type, author?, modified?, columns, indexes,
// allColumns, relationships}. Null for anything else.
Json tableSpec(const Model& model, const std::optional<std::string>& diagram, const std::string& id);

// The shared choice lists, for the project's own dialect and classes.
Json lists(const Model& model);

// The rows of a parameter text for the operation or procedure `node` (its stored rows keep their
// ids by name). Throws CoreError for a text that does not read or a node of another kind.
Json parameterRows(const Model& model, params::Family family, const std::string& node, const std::string& text);

// Shared by the files of this module.
// The visibility code of a stored visibility (a word or a code); none when it has none.
std::optional<int> visibilityCode(const Json& member);
// The rows of one list of the forms: {id, name, ...} of an attribute, an operation (parameters as
// text), a procedure (parameters as text) or a trigger.
Json memberRow(const Json& member);
// The shapes of a C4 container by code (0 a box, 1 a database, 2 a message queue, 3 a browser).
Json containerKinds();

} // namespace kestrova::forms
