/*
 * Builds Node trees two ways: treeOf copies an already parsed JSON tree, while firstTreeOf has the
 * parser drive TreeBuilder, so that large text becomes nodes without a JSON tree in between.
 * TreeBuilder keeps a stack of frames, one per open array or object, and each reported value goes
 * where the top frame says. What the parse notes along the way, text with a NUL or arguments that
 * are no list, is turned into a refusal only after the parser has finished.
 */
#include "ErwinTree.h"

#include "CoreError.h"
#include "JsonDepth.h"
#include "TextRules.h"
#include "Words.h"

namespace kestrova::erwin {
namespace {

// A duplicate key counts as its last value, as in a JSON tree.
void setAttribute(Node& node, const std::string& key, std::optional<std::string> value) {
  auto& list = node.attributes;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == key) {
      list.erase(it);
      break;
    }
  // With no value the key just goes away: {"x":"1","x":2} leaves no x, because the last value is
  // not a string.
  if (value) list.emplace_back(key, std::move(*value));
}

// Builds the nodes as the parser reports values. Each open array or object has a frame that
// says what its values are: the argument list, a node's fields, its attributes, its children,
// or something passed over.
class TreeBuilder : public nlohmann::json_sax<Json> {
public:
  std::optional<Node> first; // the first argument, a node that is no object unless it was one
  bool list = false;         // the arguments were an array
  // Only noted here while parsing goes on, so malformed JSON further along is still reported
  // first. Passed over values are checked too.
  bool badText = false; // a NUL in a text or key

  // A value that is no string arrives as "no text": it still counts as an argument or child, but
  // fills no field and removes an attribute of the same key.
  bool null() override { return scalar(std::nullopt); }
  bool boolean(bool) override { return scalar(std::nullopt); }
  bool number_integer(number_integer_t) override { return scalar(std::nullopt); }
  bool number_unsigned(number_unsigned_t) override { return scalar(std::nullopt); }
  bool number_float(number_float_t, const string_t&) override { return scalar(std::nullopt); }
  bool binary(binary_t&) override { return scalar(std::nullopt); }
  bool string(string_t& value) override {
    if (!textAllowed(value)) badText = true;
    return scalar(std::move(value));
  }

  bool start_object(std::size_t) override {
    if (!deeper()) return false;
    // Whatever matches no case below stays Skip, and so does all that is nested in it, yet every
    // open value gets a frame so that the pops stay paired.
    Frame f{Kind::Skip};
    if (frames_.empty()) {
      // arguments that are no list
    } else if (Frame& top = frames_.back(); top.kind == Kind::Args) {
      if (top.count++ == 0) f = Frame{Kind::Fields, &first.emplace()};
    } else if (top.kind == Kind::Kids) {
      // The pointer into the parent's children stays valid because that vector grows only while
      // the Kids frame is on top, when the frames of earlier children are already gone.
      f = Frame{Kind::Fields, &top.node->children.emplace_back()};
    } else if (top.kind == Kind::Fields && top.key == "a") {
      f = Frame{Kind::Attributes, top.node};
    } else if (top.kind == Kind::Attributes) {
      setAttribute(*top.node, top.key, std::nullopt);
    }
    frames_.push_back(std::move(f));
    return true;
  }
  bool key(string_t& key) override {
    if (!textAllowed(key)) badText = true;
    Frame& top = frames_.back();
    if (top.kind == Kind::Fields) {
      // A later value of the same key replaces the earlier one.
      if (key == "n") top.node->name.clear(), top.node->tag = Tag::Other;
      else if (key == "t") top.node->text.reset();
      else if (key == "a") top.node->attributes.clear();
      else if (key == "c") top.node->children.clear();
    }
    top.key = std::move(key);
    return true;
  }
  // Pops exactly what start_object pushed; the parent's frame is on top again with its key
  // unchanged.
  bool end_object() override {
    frames_.pop_back();
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (!deeper()) return false;
    Frame f{Kind::Skip};
    if (frames_.empty()) {
      f.kind = Kind::Args;
      list = true;
    } else if (Frame& top = frames_.back(); top.kind == Kind::Args) {
      if (top.count++ == 0) first.emplace().object = false;
    } else if (top.kind == Kind::Kids) {
      top.node->children.emplace_back().object = false;
    } else if (top.kind == Kind::Fields && top.key == "c") {
      f = Frame{Kind::Kids, top.node};
    } else if (top.kind == Kind::Attributes) {
      setAttribute(*top.node, top.key, std::nullopt);
    }
    frames_.push_back(std::move(f));
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
  enum class Kind { Args, Fields, Attributes, Kids, Skip };
  struct Frame {
    Kind kind;
    // Null for Args and Skip frames, whose values never touch a node.
    Node* node = nullptr;
    std::string key;
    std::size_t count = 0; // values seen in the argument list
  };
  std::vector<Frame> frames_;
  int depth_ = 0;

  // The argument array takes one level and each nested node two, its object and its "c" array.
  // Returning false stops the parse.
  bool deeper() { return ++depth_ <= kMaxJsonDepth; }

  bool scalar(std::optional<std::string> text) {
    if (frames_.empty()) return true;
    Frame& top = frames_.back();
    switch (top.kind) {
    case Kind::Args:
      if (top.count++ == 0) first.emplace().object = false;
      break;
    case Kind::Kids:
      top.node->children.emplace_back().object = false;
      break;
    case Kind::Fields:
      if (top.key == "n" && text) {
        // The tag is worked out before the move empties the text.
        top.node->tag = tagOf(*text);
        top.node->name = std::move(*text);
      } else if (top.key == "t" && text) {
        top.node->text = std::move(*text);
      }
      break;
    case Kind::Attributes:
      setAttribute(*top.node, top.key, std::move(text));
      break;
    case Kind::Skip:
      break;
    }
    return true;
  }
};

} // namespace

// Takes fields by the builder's rules: values of the wrong kind are ignored, and a child that is
// no object still yields a node, so positions and counts hold.
Node treeOf(const Json& tree) {
  Node node;
  if (!tree.is_object()) {
    node.object = false;
    return node;
  }
  if (const auto n = tree.find("n"); n != tree.end() && n->is_string()) {
    node.name = n->get<std::string>();
    node.tag = tagOf(node.name);
  }
  if (const auto t = tree.find("t"); t != tree.end() && t->is_string()) node.text = t->get<std::string>();
  if (const auto a = tree.find("a"); a != tree.end() && a->is_object())
    for (auto it = a->begin(); it != a->end(); ++it)
      if (it->is_string()) node.attributes.emplace_back(it.key(), it->get<std::string>());
  if (const auto c = tree.find("c"); c != tree.end() && c->is_array())
    for (const Json& child : *c) node.children.push_back(treeOf(child));
  return node;
}

std::optional<Node> firstTreeOf(std::string_view argsJson, const char* method) {
  if (!wellFormedUtf8(argsJson)) throw CoreError(L("받은 내용이 올바른 UTF-8 글이 아닙니다"));
  TreeBuilder builder;
  if (!Json::sax_parse(argsJson.begin(), argsJson.end(), &builder))
    throw CoreError(L("받은 내용이 올바른 JSON 이 아니거나 너무 깊게 겹쳐 있습니다"));
  if (builder.badText) throw CoreError(L("받은 내용의 글에 쓸 수 없는 문자(NUL)가 있습니다"));
  if (!builder.list) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {method}));
  // Empty when the list had no arguments.
  return std::move(builder.first);
}

} // namespace kestrova::erwin
