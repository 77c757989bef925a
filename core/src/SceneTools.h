#pragma once
// The palette of a diagram: which tools it offers (each with a small icon scene), what to tell the
// user while a tool is active, which shapes a connecting tool may join, and the edit that makes
// the element a tool places.
#include "Model.h"

#include <optional>
#include <string>

namespace kestrova::scene {

// [{"id"?, "label", "vp", "mode"?, "group", "edit"?, "icon"}], in palette order, the selection
// pointer ("cursor", no mode) first. Tools without "id" are shown but have no edit yet.
Json paletteTools(const Model& model, const std::string& diagramId);

// The hint while `tool` is active (for a connecting tool, before and after its first end); null
// when the tool has none.
Json toolHint(const Model& model, const std::string& diagramId, const std::string& tool,
              const std::optional<std::string>& first);

// The shape that an end of a connecting tool attaches to when the user clicks `shape`: the shape
// itself when the tool can join it, else null.
Json pickToolEnd(const Model& model, const std::string& diagramId, const std::string& tool,
                 const std::optional<std::string>& first, const std::string& shape);

// [op, ...args]: the edit that makes what the canvas reported ({"kind", "at", "from", "to", ...});
// null when the request makes nothing.
Json createRequest(const Model& model, const std::string& diagramId, const Json& request);

// The icon scene of a tool's icon name (a 16 by 16 scene).
Json toolIcon(const std::string& icon);

} // namespace kestrova::scene
