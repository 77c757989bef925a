#pragma once
// The window's own clipboard of model elements. Copying answers clip data (the elements of the
// chosen boxes, their frames and the project they came from); pasting places the clip on a
// diagram as new views of the same elements or as copies of them, and draws the relationships
// among what is then on the diagram. A clip never crosses into another project.
//
// Clip data: {"project"?, "cut", "diagram", "tables": [{"id", "name", "type", "x", "y", "w", "h"}]}.
#include "Executor.h"
#include "Model.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The identity of the project the model is: the one it was given, else its name; none when it
// has neither.
std::optional<std::string> projectIdOf(const Model& model);

// "view" when the clip's elements are best pasted on `diagram` as views: none of them is shown
// there yet and all of them still exist; "copy" otherwise.
std::string pasteHow(const Model& model, const std::string& diagram, const std::vector<std::string>& elements);

// The element ids of the tables among the chosen shapes of `diagram`, in the given order.
std::vector<std::string> chosenTables(const Model& model, const std::string& diagram, const std::vector<std::string>& shapes);

// The edits "copyTables", "cutTables", "duplicateTables", "pasteViews" and "pasteCopies".
void addClipboardOps(OpTable& ops);

} // namespace kestrova
