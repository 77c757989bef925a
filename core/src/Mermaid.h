#pragma once
// Pictures of mermaid code in descriptions: the code of the kinds the core can draw (sequence,
// class, state and C4 diagrams) is read into a throwaway model of the matching diagram kind, laid
// out by the layout engine and written as the same scene as a diagram's. Everything else, and
// code that does not read or is too large, gets no picture: the description shows the code.
#include "Executor.h"
#include "MermaidSketch.h"
#include "SceneText.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::mermaid {

inline constexpr size_t kMostBytes = 64 * 1024;

// The diagram type (Kinds.h) drawn for the code's first word; none for every other word.
std::optional<std::string> diagramType(const std::string& firstWord);

// The scene document of the code's picture, in dark or light colours; none when it is not drawn.
std::optional<std::string> picture(const std::string& code, bool dark, const Measure& measure);

// The readers, one per family; each reads the lines after the first. They throw Unreadable.
// Sequence diagrams are placed by their reader, the others by the layout engine afterwards.
Sketch readSequence(const std::vector<std::string>& lines, scene::TextMetrics& metrics);
Sketch readClasses(const std::vector<std::string>& lines);
Sketch readStates(const std::vector<std::string>& lines);
Sketch readC4(const std::vector<std::string>& lines, const std::string& diagramType);

} // namespace kestrova::mermaid
