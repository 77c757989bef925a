#pragma once
// A class diagram brought in line with an edited OpenAPI document: the document is compared with
// the one the diagram gives now, and the difference becomes ordinary edits (new resources and
// classes drawn, changed ones updated, links between resources and classes set, removed ones
// deleted). Only what the diagram can hold is applied; the rest is named in warnings.
#include "Model.h"

#include <optional>
#include <string>

namespace kestrova {

// Bounds of what one application of a document may name: operations, schemas, name length.
inline constexpr std::size_t kMaxApiItems = 2000;
inline constexpr std::size_t kMaxApiNameChars = 128;

// {steps: [{op, args, needs?}], summary, warnings, added, changed, removed, schemasRemoved,
// links} or {error}. `reading` is the script side's reading of the edited text ({doc, spans} or
// {error}). links: [[operation key, schema]] that can only be made once the steps have drawn
// their ends; apiSyncMoves turns them into edits.
Json apiSyncPlan(const Model& model, const std::string& diagram, const Json& reading);

// [{op, args}]: the edits that make the plan's links, against the model as it is now.
Json apiSyncMoves(const Model& model, const std::string& diagram, const Json& plan);

// The id of the diagram's shape for an operation (method and path) or a schema; empty when none.
std::string apiShape(const Model& model, const std::string& diagram, const std::optional<std::string>& method,
                     const std::optional<std::string>& path, const std::optional<std::string>& schema);

} // namespace kestrova
