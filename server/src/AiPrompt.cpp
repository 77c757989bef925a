/*
 * Builds what a chat model is sent and reads back what it proposed. systemPrompt writes the
 * instructions and turnsOf flattens the member's messages; both wrap embedded text in a fence from
 * fenceFor. takeProposal goes the other way: fencedBlocks splits the finished reply, the usable
 * JSON and SQL blocks are picked and checked, and they are then cut out of the caller's string. No
 * state is kept between calls.
 */
#include "AiPrompt.h"

#include "AiOps.h"
#include "JsonDepth.h"

#include <algorithm>

namespace server {
namespace {

// A fence longer than any run of backticks in the text, so the text cannot close it early.
std::string fenceFor(const std::string& text) {
  // For "a```b" the longest run is 3, so the fence gets 4 backticks; text without backticks gets
  // the minimum of 3.
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return std::string(std::max<std::size_t>(3, longest + 1), '`');
}

// A missing key and a value of another type both read as empty, so callers can treat the two
// alike.
std::string textOf(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The offsets point into the scanned text, so they hold only until that text is changed.
struct Block {
  std::size_t begin; // the opening fence's first character
  std::size_t end;   // past the closing fence's line
  std::string info;  // the opening fence's info word, lower-cased
  std::string body;
};

// The fenced blocks of a markdown text, in order.
std::vector<Block> fencedBlocks(const std::string& text) {
  std::vector<Block> blocks;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, lineEnd - at);
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    std::size_t ticks = 0;
    while (indent + ticks < line.size() && line[indent + ticks] == '`') ++ticks;
    // Four or more spaces of indent, or fewer than three backticks, make no opening fence, and the
    // scan moves to the next line.
    if (indent > 3 || ticks < 3) {
      at = lineEnd + 1;
      continue;
    }
    // Only the first word is kept, so "SQL title" gives "sql" and a bare fence gives an empty
    // info.
    std::string info(line.substr(indent + ticks));
    info.erase(0, info.find_first_not_of(" \t"));
    info = info.substr(0, info.find_first_of(" \t\r"));
    std::transform(info.begin(), info.end(), info.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The closing fence: at least as many backticks and nothing else on its line.
    std::size_t scan = lineEnd + 1;
    std::size_t closeAt = std::string::npos, closeEnd = text.size();
    while (scan < text.size()) {
      const std::size_t e = std::min(text.find('\n', scan), text.size());
      std::string_view l(text.data() + scan, e - scan);
      while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.remove_suffix(1);
      const std::size_t lead = std::min(l.find_first_not_of(' '), l.size());
      const std::string_view rest = l.substr(lead);
      // A block opened with four backticks keeps a line of three in its body, and a line such as
      // "```json" closes nothing because it holds more than backticks.
      if (lead <= 3 && rest.size() >= ticks && rest.find_first_not_of('`') == std::string_view::npos) {
        closeAt = scan;
        closeEnd = std::min(e + 1, text.size());
        break;
      }
      scan = e + 1;
    }
    if (closeAt == std::string::npos) break; // an unclosed block is only text
    // For "```sql\nX;\n```\n" the body runs from offset 7 to 10, which is "X;\n", and the block
    // ends at 14.
    const std::size_t bodyFrom = std::min(lineEnd + 1, closeAt);
    blocks.push_back({at, closeEnd, info, text.substr(bodyFrom, closeAt - bodyFrom)});
    // Resuming past the closing line keeps fences inside a body from being taken as blocks of
    // their own.
    at = closeEnd;
  }
  return blocks;
}

void trimBlankEdges(std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
}

} // namespace

std::string systemPrompt(const nlohmann::json& context) {
  std::string ops;
  for (const std::string_view op : kestrova::aiOps()) {
    if (!ops.empty()) ops += ", ";
    ops += op;
  }
  std::string prompt =
      "You are the modelling assistant of Kestrova, a data-modelling and diagramming application. "
      "Answer in the language of the member's question, in markdown.\n"
      "When you propose changes to the model, put all of them in ONE fenced block at the end of the answer: "
      "either a ```json block holding {\"operations\": [{\"op\": NAME, \"args\": [...]}, ...]} with NAME one of: " +
      ops +
      "; or a ```sql block with the DDL. Never propose deleting a diagram or a model. "
      "Explain the change in words before the block.\n";
  if (!context.is_null()) {
    prompt += "The diagram the member is looking at (JSON):\n";
    // By default dump throws on invalid UTF-8; here such bytes are replaced, so a bad string in
    // the context cannot fail the prompt.
    const std::string json = context.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    prompt += fenceFor(json) + "json\n" + json + "\n" + fenceFor(json) + "\n";
  }
  return prompt;
}

std::vector<ChatTurn> turnsOf(const nlohmann::json& messages) {
  std::vector<ChatTurn> turns;
  if (!messages.is_array()) return turns;
  for (const auto& m : messages) {
    if (!m.is_object()) continue;
    // A role other than "assistant" becomes "user", so a message marked "system" is still passed
    // on as the member's.
    ChatTurn turn{textOf(m, "role") == "assistant" ? "assistant" : "user", textOf(m, "content"), {}};
    const auto attachments = m.find("attachments");
    if (attachments != m.end() && attachments->is_array()) {
      for (const auto& a : *attachments) {
        if (!a.is_object()) continue;
        if (textOf(a, "kind") == "image") {
          const std::string data = textOf(a, "data");
          if (!data.empty()) turn.pictures.push_back({textOf(a, "mime"), data});
          continue;
        }
        const std::string text = textOf(a, "text");
        std::string name = textOf(a, "name");
        // The name is the block's info word: one line, no backticks.
        std::replace_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r' || c == '`'; }, ' ');
        const std::string fence = fenceFor(text);
        if (!turn.text.empty()) turn.text += "\n\n";
        // The closing fence must start its own line, so a newline is added unless the text is
        // empty or already ends in one: "a" becomes "```text\na\n```".
        turn.text += fence + (name.empty() ? "text" : name) + "\n" + text + (text.empty() || text.back() == '\n' ? "" : "\n") + fence;
      }
    }
    turns.push_back(std::move(turn));
  }
  return turns;
}

Proposal takeProposal(std::string& reply) {
  Proposal p;
  const std::vector<Block> blocks = fencedBlocks(reply);
  const Block* json = nullptr;
  const Block* sql = nullptr;
  nlohmann::json value;
  for (const Block& b : blocks) {
    // A block without an info word may be JSON too. One that does not parse, or lacks both keys,
    // is passed over and a later block can still be chosen.
    if (!json && (b.info == "json" || b.info.empty())) {
      auto parsed = kestrova::parseBoundedJson(b.body);
      if (parsed && parsed->is_object() && (parsed->contains("operations") || parsed->contains("ddl"))) {
        json = &b;
        value = std::move(*parsed);
      }
    } else if (!sql && b.info == "sql") {
      sql = &b;
    }
  }
  if (json) {
    if (value.contains("ddl") && value["ddl"].is_string()) p.ddl = value["ddl"];
    const auto ops = value.find("operations");
    if (ops != value.end() && ops->is_array()) {
      for (const auto& op : *ops) {
        const bool ok = op.is_object() && op.contains("op") && op["op"].is_string() &&
                        kestrova::isAiOp(op["op"].get_ref<const std::string&>()) &&
                        (!op.contains("args") || op["args"].is_array());
        if (!ok) {
          ++p.dropped;
          continue;
        }
        // The operation is rebuilt from its name and arguments alone, so extra fields are not
        // carried along; missing args become an empty array.
        p.operations.push_back({{"op", op["op"]}, {"args", op.value("args", nlohmann::json::array())}});
      }
    } else if (ops != value.end()) {
      // An "operations" value that is not an array counts as one dropped operation, which makes
      // the proposal report that something was left out.
      ++p.dropped;
    }
  }
  if (sql && p.ddl.empty()) {
    p.ddl = sql->body;
    trimBlankEdges(p.ddl);
  } else {
    sql = nullptr; // a SQL block beside the JSON's own DDL is only an illustration
  }
  // Cut the blocks taken, the later one first so the earlier one's place stays right.
  std::vector<const Block*> cut;
  if (json) cut.push_back(json);
  if (sql) cut.push_back(sql);
  std::sort(cut.begin(), cut.end(), [](const Block* a, const Block* b) { return a->begin > b->begin; });
  // Erasing shifts what follows: with blocks at 10 and 50, cutting 50 first leaves offset 10
  // valid.
  for (const Block* b : cut) reply.erase(b->begin, b->end - b->begin);
  if (!cut.empty()) trimBlankEdges(reply);
  return p;
}

} // namespace server
