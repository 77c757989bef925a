/*
 * Translates a conversation into the request of one of three provider dialects and turns the
 * streamed answer back into text. Bytes enter through LineReader::feed, which cuts them into
 * lines; OllamaReader takes each line as a JSON object, while EventReader first gathers lines into
 * events for its two subclasses. Text goes straight to the piece callback and the model's name
 * into the shared reply. The dialect's end marker sets done_, after which input is ignored. The
 * caller must call finish after the last bytes, since only that handles an unterminated last line
 * and reports a body that broke off.
 */
#include "ChatDialects.h"

#include "JsonDepth.h"

namespace server {
namespace {

constexpr std::size_t lineLimit = 4u << 20; // one line of a stream
// The reply a Messages request may run to; the job's own reply limit still applies.
constexpr int messagesMaxTokens = 8192;

[[noreturn]] void giveUp(const std::string& message) { throw ProviderError(ProviderError::Kind::failed, message); }

// Splits a body into lines (LF or CRLF) as it arrives; subclasses take whole lines.
class LineReader : public BodyReader {
public:
  LineReader(const Piece& piece, ProviderReply& reply, std::string secret)
      : piece_(piece), reply_(reply), secret_(std::move(secret)) {}

  void feed(std::string_view bytes) override {
    // A piece of the body may end anywhere, so the unfinished tail stays in pending_ for the next
    // call: "ab" and then "c\nd" gives the line "abc" and keeps "d". Once a line sets done_, the
    // rest is dropped.
    while (!bytes.empty() && !done_) {
      const std::size_t end = bytes.find('\n');
      pending_.append(bytes.substr(0, end));
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
      takePending();
    }
    // Looks at the tail still waiting for its LF, so a stream that sends no line end cannot grow
    // the buffer without bound. The limit is 4 × 1,048,576 = 4,194,304 bytes.
    if (pending_.size() > lineLimit) giveUp("The provider sent a line that is too long.");
  }

  void finish() override {
    // The order matters: a last line without LF is handed over first, then endOfBody may complete
    // what that line began, and only then does a missing end marker count as a failure.
    if (!done_ && !pending_.empty()) takePending();
    if (!done_) endOfBody();
    if (!done_) giveUp("The provider's reply broke off.");
  }

  bool done() const override { return done_; }

protected:
  virtual void line(std::string_view line) = 0;
  // The body ended before the end marker; a reader may still complete here.
  virtual void endOfBody() {}

  // Accepts nothing but a JSON object, so the readers can look up fields without checking the
  // outer type again.
  nlohmann::json parse(std::string_view text) const {
    auto value = kestrova::parseBoundedJson(text);
    if (!value || !value->is_object()) giveUp("The provider sent a line that is not JSON.");
    return std::move(*value);
  }
  // A provider may repeat the key in its error text, so the secret is passed along to be blanked
  // before the message is thrown.
  [[noreturn]] void refuse(const nlohmann::json& error) const {
    giveUp(safeProviderMessage(reasonOf(error), secret_, "The provider gave up without a reason."));
  }
  void text(const nlohmann::json& value) {
    // Values that are not strings are passed over, as a stream may carry a null content beside its
    // other fields.
    if (value.is_string()) piece_(value.get_ref<const std::string&>());
  }
  void model(const nlohmann::json& value) {
    // An empty name does not overwrite one that an earlier line gave.
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) reply_.model = value;
  }

  // Both are references, so the callback and the reply must outlive the reader.
  const Piece& piece_;
  ProviderReply& reply_;
  std::string secret_;
  bool done_ = false;

private:
  void takePending() {
    std::string whole = std::move(pending_);
    pending_.clear();
    // Done on the whole line, not on arriving bytes, so a CR that ends one piece is still removed
    // when its LF starts the next.
    if (!whole.empty() && whole.back() == '\r') whole.pop_back();
    line(whole);
  }
  std::string pending_;
};

// JSON lines: {"model", "message": {"content"}, "done"}; {"error"} gives up.
class OllamaReader : public LineReader {
public:
  using LineReader::LineReader;

protected:
  void line(std::string_view raw) override {
    if (raw.find_first_not_of(" \t") == std::string_view::npos) return;
    const nlohmann::json value = parse(raw);
    if (value.contains("error")) refuse(value["error"]);
    if (value.contains("model")) model(value["model"]);
    const auto message = value.find("message");
    if (message != value.end() && message->is_object() && message->contains("content")) text((*message)["content"]);
    // Comes last, so text in the line that also says "done" is still delivered.
    if (value.value("done", false) == true) done_ = true;
  }
};

// Server-sent events: "event:" and "data:" fields, an empty line ends each event; comments and
// other fields are passed over.
class EventReader : public LineReader {
public:
  using LineReader::LineReader;

protected:
  virtual void event(const std::string& name, const std::string& data) = 0;

  void line(std::string_view raw) override {
    if (raw.empty()) {
      dispatch();
      return;
    }
    if (raw.front() == ':') return;
    const std::size_t colon = raw.find(':');
    const std::string_view field = raw.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : raw.substr(colon + 1);
    // Only one space after the colon belongs to the syntax; further ones are part of the value,
    // which matters when a value starts with spaces.
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field == "event") {
      name_ = value;
    } else if (field == "data") {
      // Several data lines make one value joined by LF: "data: a" and "data: b" give "a\nb".
      // hasData_ rather than an empty data_ decides this, so an empty first line still counts.
      if (hasData_) data_ += '\n';
      data_ += value;
      hasData_ = true;
    }
  }

  // Delivers an event whose closing empty line never came, so an end marker sent as the very last
  // line still completes the reply.
  void endOfBody() override { dispatch(); }

private:
  void dispatch() {
    // Empty lines in a row, or after a comment, produce no event.
    if (hasData_ || !name_.empty()) event(name_, data_);
    name_.clear();
    data_.clear();
    hasData_ = false;
  }
  std::string name_;
  std::string data_;
  bool hasData_ = false;
};

// Reads a stream of typed events. The type is the event's name or, when that is missing, the
// "type" in its data. Only message_stop completes the reply, so a body that ends sooner is
// reported as broken off.
class MessagesReader : public EventReader {
public:
  using EventReader::EventReader;

protected:
  void event(const std::string& name, const std::string& data) override {
    if (done_) return;
    const nlohmann::json value = data.empty() ? nlohmann::json::object() : parse(data);
    const std::string type = name.empty() ? value.value("type", std::string()) : name;
    // The error is either nested under "error" or is the whole value; reasonOf can read both.
    if (type == "error") refuse(value.contains("error") ? value["error"] : value);
    if (type == "message_start" && value.contains("message") && value["message"].is_object()) {
      model(value["message"].value("model", nlohmann::json()));
    } else if (type == "content_block_delta" && value.contains("delta") && value["delta"].is_object()) {
      const auto& delta = value["delta"];
      if (delta.value("type", std::string()) == "text_delta" && delta.contains("text")) text(delta["text"]);
    } else if (type == "message_stop") {
      done_ = true;
    }
    // content_block_start/stop, message_delta and ping carry nothing the job keeps.
  }
};

// Reads unnamed events that hold one JSON chunk each, until the literal [DONE]. That marker is no
// JSON, so it has to be recognized before parse, which would fail on it.
class OpenAiReader : public EventReader {
public:
  using EventReader::EventReader;

protected:
  void event(const std::string&, const std::string& data) override {
    if (done_) return;
    if (data == "[DONE]") {
      done_ = true;
      return;
    }
    const nlohmann::json value = parse(data);
    if (value.contains("error")) refuse(value["error"]);
    if (value.contains("model")) model(value["model"]);
    const auto choices = value.find("choices");
    // A chunk without choices is valid and simply adds no text; its model name has been taken
    // already.
    if (choices == value.end() || !choices->is_array()) return;
    for (const auto& choice : *choices) {
      if (!choice.is_object() || !choice.contains("delta") || !choice["delta"].is_object()) continue;
      const auto& delta = choice["delta"];
      if (delta.contains("content")) text(delta["content"]);
    }
  }
};

std::string dataUrl(const ChatPicture& p) { return "data:" + (p.mime.empty() ? std::string("image/png") : p.mime) + ";base64," + p.data; }

} // namespace

// Goes from the most to the least telling field. {"error": "x", "error_description": "expired"}
// gives "expired", because the description is tried before "error"; {"error": {"message": "busy"}}
// reaches "busy" through the recursion. An empty result means that no reason was found.
std::string reasonOf(const nlohmann::json& error) {
  if (error.is_string()) return error.get<std::string>();
  if (!error.is_object()) return {};
  if (error.contains("message") && error["message"].is_string()) return error["message"];
  if (error.contains("error_description") && error["error_description"].is_string()) return error["error_description"];
  if (error.contains("error")) return reasonOf(error["error"]);
  return {};
}

std::string dialectPath(Dialect dialect) {
  switch (dialect) {
  case Dialect::messages: return "/v1/messages";
  case Dialect::openAi: return "/chat/completions";
  case Dialect::ollama: break;
  }
  return "/api/chat";
}

nlohmann::json dialectBody(Dialect dialect, const std::string& model, const std::string& system,
                           const std::vector<ChatTurn>& turns) {
  nlohmann::json messages = nlohmann::json::array();
  // The system prompt is the first message in two dialects; the messages dialect carries it in a
  // field of its own, set at the end.
  if (dialect != Dialect::messages) messages.push_back({{"role", "system"}, {"content", system}});
  for (const ChatTurn& t : turns) {
    switch (dialect) {
    case Dialect::messages: {
      // A turn with neither text nor pictures still gets one block holding a single space, so the
      // content is never an empty array.
      nlohmann::json content = nlohmann::json::array();
      for (const ChatPicture& p : t.pictures) {
        content.push_back({{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", p.mime}, {"data", p.data}}}});
      }
      // The API takes no empty text block; a turn of pictures alone goes without one.
      if (!t.text.empty() || content.empty()) content.push_back({{"type", "text"}, {"text", t.text.empty() ? " " : t.text}});
      messages.push_back({{"role", t.role}, {"content", content}});
      break;
    }
    case Dialect::openAi: {
      // A turn without pictures keeps its content a plain string; the array of parts is used only
      // when pictures need it.
      if (t.pictures.empty()) {
        messages.push_back({{"role", t.role}, {"content", t.text}});
        break;
      }
      nlohmann::json content = nlohmann::json::array();
      content.push_back({{"type", "text"}, {"text", t.text}});
      for (const ChatPicture& p : t.pictures) content.push_back({{"type", "image_url"}, {"image_url", {{"url", dataUrl(p)}}}});
      messages.push_back({{"role", t.role}, {"content", content}});
      break;
    }
    case Dialect::ollama: {
      nlohmann::json m = {{"role", t.role}, {"content", t.text}};
      // Here pictures sit beside the text as bare base64 strings, without a media type or data
      // URL.
      if (!t.pictures.empty()) {
        m["images"] = nlohmann::json::array();
        for (const ChatPicture& p : t.pictures) m["images"].push_back(p.data);
      }
      messages.push_back(std::move(m));
      break;
    }
    }
  }
  nlohmann::json body = {{"model", model}, {"messages", std::move(messages)}, {"stream", true}};
  // The Messages API requires max_tokens, so leaving it out would get the request refused.
  if (dialect == Dialect::messages) {
    body["system"] = system;
    body["max_tokens"] = messagesMaxTokens;
  }
  return body;
}

std::unique_ptr<BodyReader> dialectReader(Dialect dialect, const Piece& piece, ProviderReply& reply, std::string secret) {
  switch (dialect) {
  case Dialect::messages: return std::make_unique<MessagesReader>(piece, reply, std::move(secret));
  case Dialect::openAi: return std::make_unique<OpenAiReader>(piece, reply, std::move(secret));
  case Dialect::ollama: break;
  }
  return std::make_unique<OllamaReader>(piece, reply, std::move(secret));
}

} // namespace server
