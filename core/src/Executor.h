#pragma once
// Runs edit bodies: the same code on the client (to check a body before it is sent) and on the
// server (to make the change that becomes the next revision). The result depends only on the
// model and the body.
#include "Model.h"

#include <functional>
#include <map>
#include <string>

namespace kestrova {

class Tx;

// Measures a text's width in points for a CSS font string; only the client measures.
using Measure = std::function<double(const std::string& font, const std::string& text)>;
// A width from the font size alone, where no host can measure (native tools and tests).
double approximateWidth(const std::string& font, const std::string& text);

struct OpDef {
  void (*run)(Tx& tx) = nullptr;
  // Client side, before the body is sent: values the executor must not work out itself (text
  // sizes), stored in the body's "prepared".
  Json (*prepare)(const Model& model, const Json& args, const Measure& measure) = nullptr;
  // Client side, in place of a whole run before the body is sent: only the arguments are checked
  // (for edits whose run is long and belongs to the server).
  void (*check)(Tx& tx) = nullptr;
};
using OpTable = std::map<std::string, OpDef>;

// Every operation the executor knows, by name.
const OpTable& operations();

// The change that running `body` against `model` makes (see core/docs/edit-protocol.md).
// Throws CoreError with a text for the user when the body is refused.
Json execute(const Model& model, const Json& body);
// What the client runs before it sends `body`: the operation's own check where it has one, else
// the whole edit. Throws CoreError as `execute` does.
void dryRun(const Model& model, const Json& body);

// Rows worked out elsewhere (an undo step, a restore) run as an edit of their own against `model`
// and are held to the rules every change keeps; throws CoreError when one is broken.
void checkWrittenRows(const Model& model, const Json& body, const Json& rows);

} // namespace kestrova
