#pragma once
// A new project as the server makes it for the new-project sheet: one model holding one empty ER
// diagram, in the chosen database dialect.
#include "Model.h"

#include <optional>
#include <string>

namespace kestrova {

// The dialect name the model keeps in meta "database" for a database flag of the new-project
// sheet (256 PostgreSQL, 16 Oracle, 2 MySQL); none for any other value.
std::optional<std::string> dialectOfFlag(long long flag);

struct NewProjectRequest {
  std::string name;     // the project's name; must not be blank
  std::string database; // a dialect name, as dialectOfFlag gives it
  std::string model;    // the first model's name; "Data Model" when blank
  std::string diagram;  // the first ER diagram's name; "<name> ERD" when blank
};

// The model of a new project. Names are trimmed of spaces and tabs. Throws CoreError with a text
// for the user when the name is blank or the dialect is unknown.
Model newProject(const NewProjectRequest& request);

} // namespace kestrova
