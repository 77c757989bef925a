#pragma once
// What the chat panel shows of an assistant's answer before anything is applied: the card of a
// proposal (one line per change, every deletion and every refused operation among them, and the
// code that came with it) and the questions offered for a diagram.
#include "Session.h"

namespace kestrova {

// [proposalText] → {words, items: [{tag, label, text}], sources: [{title, lang, text, tokens}]}
Json proposalCard(const Session& session, const Json& args);
// [diagramId] → a list of questions; empty for a diagram the project does not hold.
Json aiSuggestions(const Session& session, const Json& args);

} // namespace kestrova
