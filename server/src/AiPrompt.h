#pragma once
// What a model is told and what is taken back from it, whatever the dialect: the system prompt
// with the diagram's context, the member's messages as plain turns (text files as fenced blocks,
// pictures apart), and the proposal a finished reply carries in one fenced block.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace server {

struct ChatPicture {
  std::string mime;
  std::string data; // Base64 as the member sent it
};

struct ChatTurn {
  std::string role; // "user" or "assistant"
  std::string text;
  std::vector<ChatPicture> pictures;
};

// The instructions and the diagram's context (any JSON value; none when null).
std::string systemPrompt(const nlohmann::json& context);

// The ask's messages as turns: each text attachment follows the message's text as a fenced block
// named by its file, each picture with data goes along as a picture.
std::vector<ChatTurn> turnsOf(const nlohmann::json& messages);

// The proposal a reply carries: the operations the assistant may run, its DDL and how many
// operations were left out.
struct Proposal {
  std::string ddl;
  nlohmann::json operations = nlohmann::json::array();
  int dropped = 0;
  bool any() const { return !ddl.empty() || !operations.empty() || dropped > 0; }
};

// Takes the proposal out of a finished reply: the first fenced JSON block holding an object with
// "operations" or "ddl", and the first fenced SQL block as DDL when the JSON gave none. The blocks
// taken are cut from `reply`.
Proposal takeProposal(std::string& reply);

} // namespace server
