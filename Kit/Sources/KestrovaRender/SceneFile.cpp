/*
 * Decodes the JSON text of a scene into a SceneFile in one pass, and throws SceneDecodeError when
 * the text is not JSON or does not have a scene's form. decode() gives nlohmann's SAX parser a
 * Reader, which keeps a stack of frames pointing at the records being filled. key() notes which
 * member comes next, open() checks a starting object or array and pushes its frame, and scalar()
 * stores a plain value in the record of the top frame. When an object ends, its required members
 * are checked before its frame is popped, and finish() confirms that the outermost one was closed.
 */
#include "KestrovaRender/SceneFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

// The document is read as a stream of parser events straight into the records: a scene of a
// thousand tables is some thirty thousand small objects, and building a JSON tree first costs
// more than the rest of preparation. Each open object or array is a frame that knows what it
// holds; a value of any other kind fails at once, with the path to it in the message.

namespace {

using json = nlohmann::json;

// The context fixes the type behind a frame's target pointer. The contexts numbers and strings
// serve every plain list of that kind, whichever member it belongs to, and skip stands for the
// value of an unknown member.
enum class Ctx { top, gradients, gradient, stops, stop, clips, clip, items, item, paint, segments, segment, shapes, shape, numbers, strings, skip };

// Keys of the objects, one enumeration for all of them: a frame's pending key is one of these.
enum Key : int {
  // Negative, so that a test for key >= 0 tells a real key from no key; it must never reach bit().
  none = -1,
  // top level
  kName, kDiagramType, kPaper, kViewBox, kFont, kGradients, kClips, kItems, kShapes, kHide,
  kGeneration, kBase, kCaptionsFrom, kChanged,
  // gradient, stop, clip, shape, paint
  kX1, kY1, kX2, kY2, kStops, kOffset, kColor, kId, kType, kLabel, kConnector, kEnds, kGradient,
  // item (and clip and shape: x, y, width, height, rx)
  kT, kX, kY, kWidth, kHeight, kRx, kRy, kCx, kCy, kR, kPoints, kClosed, kD, kText, kSize, kBold, kItalic,
  kStrokeFirst, kAnchor, kBaseline, kRot, kHref, kF, kS, kW, kDash, kC, kO,
  unknown
};

static_assert(unknown < 64, "the keys seen of an object are bits of one 64-bit word");

// Indexed by Key, so the names must stand in exactly the order of the enumeration. The value
// unknown has no entry here, which is why path() tests for it before looking up a name.
const char* const keyNames[] = {
    "name", "diagramType", "paper", "viewBox", "font", "gradients", "clips", "items", "shapes", "hide",
    "generation", "base", "captionsFrom", "changed",
    "x1", "y1", "x2", "y2", "stops", "offset", "color", "id", "type", "label", "connector", "ends", "gradient",
    "t", "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "points", "closed", "d", "text", "size", "bold",
    "italic", "strokeFirst", "anchor", "baseline", "rot", "href", "f", "s", "w", "dash", "c", "o"};

// Items make up most of a document, so their one- and two-letter names are decided by length and
// letter, and only longer names are compared in turn. A new item member needs an entry here as
// well as in Key and keyNames, or it is skipped as unknown.
Key itemKey(std::string_view k) {
  switch (k.size()) {
  case 1:
    switch (k[0]) {
    case 't': return kT;
    case 'x': return kX;
    case 'y': return kY;
    case 'r': return kR;
    case 'd': return kD;
    case 'f': return kF;
    case 's': return kS;
    case 'w': return kW;
    case 'c': return kC;
    case 'o': return kO;
    }
    return unknown;
  case 2:
    if (k == "rx") return kRx;
    if (k == "ry") return kRy;
    if (k == "cx") return kCx;
    if (k == "cy") return kCy;
    return unknown;
  }
  for (const Key key : {kWidth, kHeight, kPoints, kClosed, kText, kSize, kBold, kItalic, kStrokeFirst, kAnchor,
                        kBaseline, kRot, kHref, kDash}) {
    if (k == keyNames[key]) return key;
  }
  return unknown;
}

// Only names that belong to the given kind of object are found: "x" is a key of a clip, but inside
// a gradient it comes back as unknown and its value is ignored.
template <std::size_t N>
Key keyAmong(std::string_view k, const Key (&keys)[N]) {
  for (const Key key : keys) {
    if (k == keyNames[key]) return key;
  }
  return unknown;
}

const Key topKeys[] = {kName,   kDiagramType, kPaper, kViewBox,     kFont,    kGradients, kClips,
                       kItems,  kShapes,      kHide,  kGeneration,  kBase,    kCaptionsFrom, kChanged};
const Key gradientKeys[] = {kX1, kY1, kX2, kY2, kStops};
const Key stopKeys[] = {kOffset, kColor};
const Key clipKeys[] = {kX, kY, kWidth, kHeight, kRx};
const Key shapeKeys[] = {kId, kType, kLabel, kX, kY, kWidth, kHeight, kConnector, kEnds};
const Key paintKeys[] = {kGradient};

// Valid for keys from 0 to 63 only; shifting by none would be undefined.
constexpr std::uint64_t bit(Key k) { return std::uint64_t(1) << k; }
constexpr std::uint64_t required(std::initializer_list<Key> keys) {
  std::uint64_t mask = 0;
  for (const Key k : keys) mask |= bit(k);
  return mask;
}

// One open object or array. Object frames use key and seen, array frames use index, and a skip
// frame uses only skipDepth.
struct Frame {
  Frame(Ctx c, void* t = nullptr) : ctx(c), target(t) {}

  Ctx ctx;
  // Points into the SceneFile and is cast back according to ctx, so the type pushed and the type
  // cast to must agree. Pointers to list elements stay good because a list only grows while its
  // own frame is on top, when no frame for one of its elements is open.
  void* target = nullptr;
  Key key = none;           // pending key of an object frame
  std::size_t index = 0;    // elements seen by an array frame
  std::uint64_t seen = 0;   // keys given (not null) in an object frame
  std::string name;         // the member name of a gradients frame's pending gradient
  int skipDepth = 0;        // open containers of a skipped value
};

enum class Kind { null, boolean, number, string, object, array };

const char* kindName(Kind kind) {
  switch (kind) {
  case Kind::null: return "null";
  case Kind::boolean: return "a boolean";
  case Kind::number: return "a number";
  case Kind::string: return "a string";
  case Kind::object: return "an object";
  case Kind::array: return "an array";
  }
  return "a value";
}

// One parser event's value.
struct Value {
  Value(Kind k, bool b = false, double n = 0, std::optional<std::int64_t> i = std::nullopt)
      : kind(k), boolean(b), number(n), integer(i) {}

  Kind kind;
  bool boolean = false;
  double number = 0;
  // The number as written when it was an integer: positions must stay exact.
  std::optional<std::int64_t> integer;
  // Set for whole numbers above the largest signed 64-bit value; it only serves to pick the
  // message in integer().
  bool integerTooLarge = false;
  // Borrowed from the parser for the length of one event, so a string that is kept has to be
  // converted before the handler returns.
  const std::string* text = nullptr;
};

QString qstring(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Short strings repeat all through a scene (kinds, colours, anchors, path commands, column
// names): each is made once and shared, instead of a string of its own in every item. A slot
// holds the last string that fell into it, so the table never grows.
class ShortStrings {
public:
  QString get(std::string_view s) {
    // An empty string must not reach the table: unused slots have an empty key, so it would match
    // one that was never filled.
    if (s.empty() || s.size() > longest) return qstring(s);
    std::uint32_t h = 2166136261u; // FNV-1a
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    Slot& slot = slots_[h % slotCount];
    // The whole key is compared, not just the hash. Two strings that share a slot push each other
    // out, which costs a new QString but never gives a wrong one.
    if (slot.key != s) {
      slot.key.assign(s);
      slot.value = qstring(s);
    }
    return slot.value;
  }

private:
  static constexpr std::size_t longest = 24, slotCount = 1024;
  struct Slot {
    std::string key;
    QString value;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(slotCount);
};

// Receives the parser's events. The handlers either return true or throw, so a failure leaves
// sax_parse() as an exception and its return value carries no news.
class Reader : public nlohmann::json_sax<json> {
public:
  explicit Reader(SceneFile& file) : file_(file) {}

  // done_ is set only when the outermost object has closed with all its required members.
  void finish() {
    if (!done_) throw SceneDecodeError("scene: incomplete document");
  }

  bool null() override { return scalar({Kind::null}); }
  bool boolean(bool v) override { return scalar({Kind::boolean, v}); }
  bool number_integer(number_integer_t v) override { return scalar({Kind::number, false, double(v), v}); }
  bool number_unsigned(number_unsigned_t v) override {
    Value value{Kind::number, false, double(v)};
    // Up to 9223372036854775807 the exact value is kept. Above that only the double remains, which
    // still suits a field read as a number but makes a whole-number field fail.
    if (v <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
      value.integer = std::int64_t(v);
    } else {
      value.integerTooLarge = true;
    }
    return scalar(value);
  }
  bool number_float(number_float_t v, const string_t&) override {
    Value value{Kind::number, false, v};
    // A whole number however written (3.0, 3e0) still counts as one.
    if (std::isfinite(v) && v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
      // Reached only within the signed 64-bit range, since casting a double outside it is
      // undefined. The upper limit is exclusive because 2^63 itself does not fit. So 3.0 gives the
      // integer 3, while 3.5 leaves it unset.
      value.integer = std::int64_t(v);
    }
    return scalar(value);
  }
  bool string(string_t& v) override {
    Value value{Kind::string};
    value.text = &v;
    return scalar(value);
  }
  bool binary(binary_t&) override { fail("unexpected binary value"); }

  bool start_object(std::size_t) override {
    // The first object is the scene itself. The stack is empty again once it has closed, and done_
    // then tells a second object from the first.
    if (stack_.empty()) {
      if (done_) fail("unexpected value after the scene");
      stack_.push_back({Ctx::top, &file_});
      return true;
    }
    Frame& f = stack_.back();
    // Inside a skipped value containers are only counted and get no frames of their own, however
    // deep they nest.
    if (f.ctx == Ctx::skip) return ++f.skipDepth, true;
    open(Kind::object);
    return true;
  }

  bool key(string_t& k) override {
    Frame& f = stack_.back();
    switch (f.ctx) {
    case Ctx::skip: return true;
    case Ctx::top: f.key = keyAmong(k, topKeys); break;
    // Member names here are the gradients' own ids, so any name is accepted and kept as text for
    // open() and for error paths.
    case Ctx::gradients: f.key = kGradient; f.name = k; break;
    case Ctx::gradient: f.key = keyAmong(k, gradientKeys); break;
    case Ctx::stop: f.key = keyAmong(k, stopKeys); break;
    case Ctx::clip: f.key = keyAmong(k, clipKeys); break;
    case Ctx::item: f.key = itemKey(k); break;
    case Ctx::shape: f.key = keyAmong(k, shapeKeys); break;
    case Ctx::paint: f.key = keyAmong(k, paintKeys); break;
    default: break;
    }
    return true;
  }

  bool end_object() override {
    Frame& f = stack_.back();
    // A depth above zero means that a nested container closes; at zero it is the skipped value
    // itself, and its frame is popped below.
    if (f.ctx == Ctx::skip && f.skipDepth > 0) return --f.skipDepth, true;
    // The last member read is forgotten, so that an error raised here does not name it; need()
    // puts the missing key in its place.
    f.key = none;
    switch (f.ctx) {
    case Ctx::top: {
      need(f, required({kName, kViewBox, kFont, kGradients, kClips, kItems}));
      // Extra numbers are accepted; fewer than four are not.
      if (file_.viewBox.size() < 4) {
        f.key = kViewBox;
        fail("expected four numbers");
      }
      done_ = true;
      break;
    }
    case Ctx::gradient: need(f, required({kX1, kY1, kX2, kY2, kStops})); break;
    case Ctx::stop: need(f, required({kOffset, kColor})); break;
    case Ctx::clip: need(f, required({kX, kY, kWidth, kHeight})); break;
    case Ctx::item: need(f, required({kT})); break;
    case Ctx::shape: need(f, required({kId, kType, kLabel, kX, kY, kWidth, kHeight})); break;
    case Ctx::paint: need(f, required({kGradient})); break;
    default: break;
    }
    stack_.pop_back();
    return true;
  }

  bool start_array(std::size_t) override {
    if (stack_.empty()) fail("expected an object");
    Frame& f = stack_.back();
    if (f.ctx == Ctx::skip) return ++f.skipDepth, true;
    open(Kind::array);
    return true;
  }

  bool end_array() override {
    Frame& f = stack_.back();
    if (f.ctx == Ctx::skip && f.skipDepth > 0) return --f.skipDepth, true;
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    throw SceneDecodeError(std::string("not valid JSON: ") + e.what());
  }

private:
  // The path is built from the stack as it stands, so a frame's key or index must be up to date
  // before anything fails.
  [[noreturn]] void fail(const std::string& what) const { throw SceneDecodeError(path() + ": " + what); }
  [[noreturn]] void wrongType(const char* expected, Kind got) const {
    fail(std::string("expected ") + expected + ", got " + kindName(got));
  }

  // items[3].f.gradient, gradients.head.stops[0].color, ...
  std::string path() const {
    std::string out = "scene";
    for (const Frame& f : stack_) {
      switch (f.ctx) {
      case Ctx::gradients:
        if (!f.name.empty()) out += '.' + f.name;
        break;
      case Ctx::stops: case Ctx::clips: case Ctx::items: case Ctx::segments: case Ctx::segment: case Ctx::shapes:
      case Ctx::numbers: case Ctx::strings:
        // The index counts elements already begun, so the current one is index - 1: during the
        // fourth item it is 4 and the path reads items[3].
        if (f.index > 0) out += '[' + std::to_string(f.index - 1) + ']';
        break;
      case Ctx::skip: break;
      default:
        if (f.key >= 0 && f.key < unknown) out += std::string(".") + keyNames[f.key];
        break;
      }
    }
    return out;
  }

  // Reports the first missing key in the order of the enumeration. A clip without y and width
  // fails as "scene.clips[0].y: missing" when it is the first clip. f must be the frame on top of
  // the stack, since the path is read from there.
  void need(Frame& f, std::uint64_t mask) const {
    const std::uint64_t missing = mask & ~f.seen;
    if (!missing) return;
    for (int k = 0; k < unknown; ++k) {
      if (missing & bit(Key(k))) {
        f.key = Key(k);
        fail("missing");
      }
    }
  }

  // Growing the stack may move its frames, so a Frame reference taken earlier must not be used
  // after this call. That is why open() updates the frame first and pushes last.
  void push(Ctx ctx, void* target) {
    stack_.push_back({ctx, target});
  }

  // A plain value needs no frame, as it is over in one event. For a skipped {"a":[1]} the object
  // pushes a frame of depth 0, the inner array raises it to 1 and lowers it again, and the closing
  // brace pops the frame.
  void skipValue(Kind kind) {
    if (kind == Kind::object || kind == Kind::array) stack_.push_back({Ctx::skip});
  }

  // A container value starts: what it must be depends on where it stands.
  void open(Kind kind) {
    Frame& f = stack_.back();
    // Counted before the kind is checked, so that an error names this element and not the one
    // before it.
    ++f.index;
    auto expect = [&](Kind wanted, const char* name) {
      if (kind != wanted) wrongType(name, kind);
    };
    switch (f.ctx) {
    case Ctx::top: {
      auto* file = static_cast<SceneFile*>(f.target);
      f.seen |= f.key >= 0 && f.key < unknown ? bit(f.key) : 0;
      switch (f.key) {
      // Here and in the cases below the field is emptied first, so when a member is repeated the
      // last one wins instead of adding to the earlier one.
      case kViewBox: expect(Kind::array, "an array of numbers"); file->viewBox.clear(); push(Ctx::numbers, &file->viewBox); return;
      case kGradients: expect(Kind::object, "an object of gradients"); file->gradients.clear(); push(Ctx::gradients, file); return;
      case kClips: expect(Kind::array, "an array of clips"); file->clips.clear(); push(Ctx::clips, file); return;
      case kItems: expect(Kind::array, "an array of items"); file->items.clear(); push(Ctx::items, file); return;
      case kShapes: expect(Kind::array, "an array of shapes"); file->shapes.emplace(); push(Ctx::shapes, &*file->shapes); return;
      case kHide: expect(Kind::array, "an array of strings"); file->hide.emplace(); push(Ctx::strings, &*file->hide); return;
      case kChanged: expect(Kind::array, "an array of numbers"); file->changed.emplace(); push(Ctx::numbers, &*file->changed); return;
      case unknown: case none: skipValue(kind); return;
      default: wrongType("a string", kind);
      }
    }
    case Ctx::gradients: {
      expect(Kind::object, "a gradient object");
      auto* file = static_cast<SceneFile*>(f.target);
      const QString id = qstring(f.name);
      // A repeated member name replaces the earlier gradient.
      std::erase_if(file->gradients, [&](const auto& g) { return g.first == id; });
      file->gradients.emplace_back(id, GradientDef{});
      push(Ctx::gradient, &file->gradients.back().second);
      return;
    }
    case Ctx::gradient: {
      auto* g = static_cast<GradientDef*>(f.target);
      // The stops count as given once their array starts, even if it turns out to be empty.
      if (f.key == kStops) {
        expect(Kind::array, "an array of stops");
        f.seen |= bit(kStops);
        g->stops.clear();
        push(Ctx::stops, &g->stops);
        return;
      }
      if (f.key == unknown) return skipValue(kind);
      wrongType("a number", kind);
    }
    case Ctx::stops: {
      expect(Kind::object, "a stop object");
      auto* stops = static_cast<std::vector<StopDef>*>(f.target);
      stops->emplace_back();
      push(Ctx::stop, &stops->back());
      return;
    }
    case Ctx::clips: {
      expect(Kind::object, "a clip object");
      auto* file = static_cast<SceneFile*>(f.target);
      file->clips.emplace_back();
      push(Ctx::clip, &file->clips.back());
      return;
    }
    case Ctx::items: {
      expect(Kind::object, "an item object");
      auto* file = static_cast<SceneFile*>(f.target);
      file->items.emplace_back();
      push(Ctx::item, &file->items.back());
      return;
    }
    case Ctx::shapes: {
      expect(Kind::object, "a shape object");
      auto* shapes = static_cast<std::vector<ShapeDef>*>(f.target);
      shapes->emplace_back();
      push(Ctx::shape, &shapes->back());
      return;
    }
    case Ctx::item: {
      auto* item = static_cast<ItemDef*>(f.target);
      switch (f.key) {
      case kF: case kS: {
        expect(Kind::object, "a colour string or a gradient reference");
        f.seen |= bit(f.key);
        auto& paint = f.key == kF ? item->f : item->s;
        // The paint starts as a reference with no gradient name. The paint frame fills the name
        // in, and end_object() fails if it never came.
        paint.emplace(PaintDef{PaintDef::Ref{}});
        push(Ctx::paint, &*paint);
        return;
      }
      case kPoints: case kDash: {
        expect(Kind::array, "an array of numbers");
        auto& numbers = f.key == kPoints ? item->points : item->dash;
        // An empty array still sets the field, so "points": [] is an empty list and differs from a
        // member that is absent or null.
        numbers.emplace();
        push(Ctx::numbers, &*numbers);
        return;
      }
      case kD:
        expect(Kind::array, "an array of segments");
        item->d.emplace();
        push(Ctx::segments, &*item->d);
        return;
      case unknown: return skipValue(kind);
      default: break;
      }
      wrongType(expectedItemScalar(f.key), kind);
    }
    case Ctx::segments: {
      expect(Kind::array, "a segment array");
      auto* segments = static_cast<std::vector<Segment>*>(f.target);
      // A segment is a flat list that may mix strings and numbers; scalar() appends them in the
      // order written.
      segments->emplace_back();
      push(Ctx::segment, &segments->back());
      return;
    }
    case Ctx::shape: {
      auto* shape = static_cast<ShapeDef*>(f.target);
      if (f.key == kEnds) {
        expect(Kind::array, "an array of numbers");
        shape->ends.emplace();
        push(Ctx::numbers, &*shape->ends);
        return;
      }
      if (f.key == unknown) return skipValue(kind);
      wrongType(f.key == kConnector ? "a boolean" : f.key == kId || f.key == kType || f.key == kLabel ? "a string" : "a number", kind);
    }
    // wrongType() never returns, so these cases do not run on into one another although they have
    // no break.
    case Ctx::stop:
      if (f.key == unknown) return skipValue(kind);
      wrongType(f.key == kColor ? "a string" : "a number", kind);
    case Ctx::clip:
      if (f.key == unknown) return skipValue(kind);
      wrongType("a number", kind);
    case Ctx::paint:
      if (f.key == unknown) return skipValue(kind);
      wrongType("a string", kind);
    case Ctx::segment: wrongType("a string or a number", kind);
    case Ctx::numbers: wrongType("a number", kind);
    case Ctx::strings: wrongType("a string", kind);
    case Ctx::skip: return;
    }
  }

  // Chooses only the wording for an object or array found where a plain value belongs. The kinds
  // named here have to match the readers that item() uses for the same keys.
  static const char* expectedItemScalar(Key key) {
    switch (key) {
    case kT: case kText: case kAnchor: case kBaseline: case kHref: return "a string";
    case kClosed: case kBold: case kItalic: case kStrokeFirst: return "a boolean";
    case kC: case kO: return "a whole number";
    default: return "a number";
    }
  }

  // Reading a scalar into a field: null leaves an optional one not given (and fails a required
  // one), any other kind than the wanted one fails.
  double number(const Value& v) const {
    if (v.kind != Kind::number) wrongType("a number", v.kind);
    return v.number;
  }
  QString text(const Value& v) const {
    if (v.kind != Kind::string) wrongType("a string", v.kind);
    // Going through the cache lets equal short strings share one QString; those over 24 bytes get
    // their own.
    return strings_.get(*v.text);
  }
  bool flag(const Value& v) const {
    if (v.kind != Kind::boolean) wrongType("a boolean", v.kind);
    return v.boolean;
  }
  std::int64_t integer(const Value& v) const {
    if (v.kind != Kind::number) wrongType("a whole number", v.kind);
    // 3.5 fails as not whole, and 9223372036854775808 as out of range.
    if (!v.integer) fail(v.integerTooLarge ? "whole number out of range" : "expected a whole number");
    return *v.integer;
  }

  // read is one of the member readers above, passed as a member pointer. A null also clears a
  // value set by an earlier member of the same name.
  template <typename T, typename Read>
  void optional(std::optional<T>& field, const Value& v, Read read) {
    if (v.kind == Kind::null) {
      field.reset();
    } else {
      field = (this->*read)(v);
    }
  }

  template <typename T, typename Read>
  void requiredField(Frame& f, T& field, const Value& v, Read read) {
    // A null counts as missing and fails at once, without waiting for the object to end.
    if (v.kind == Kind::null) fail("missing");
    f.seen |= bit(f.key);
    field = (this->*read)(v);
  }

  // The counterpart of open() for values that are not containers. Unknown keys match no case in
  // the object contexts, so their values are dropped without an error.
  bool scalar(const Value& v) {
    if (stack_.empty()) fail("expected an object");
    Frame& f = stack_.back();
    switch (f.ctx) {
    case Ctx::skip: return true;
    case Ctx::top: top(f, v); break;
    case Ctx::gradients: wrongType("a gradient object", v.kind);
    case Ctx::gradient: {
      auto* g = static_cast<GradientDef*>(f.target);
      switch (f.key) {
      case kX1: requiredField(f, g->x1, v, &Reader::number); break;
      case kY1: requiredField(f, g->y1, v, &Reader::number); break;
      case kX2: requiredField(f, g->x2, v, &Reader::number); break;
      case kY2: requiredField(f, g->y2, v, &Reader::number); break;
      // Stops arrive through open(); a plain value can only be an error here, and null is reported
      // as missing.
      case kStops:
        if (v.kind == Kind::null) fail("missing");
        wrongType("an array of stops", v.kind);
      default: break;
      }
      break;
    }
    case Ctx::stop: {
      auto* s = static_cast<StopDef*>(f.target);
      if (f.key == kOffset) requiredField(f, s->offset, v, &Reader::number);
      if (f.key == kColor) requiredField(f, s->color, v, &Reader::text);
      break;
    }
    case Ctx::clip: {
      auto* c = static_cast<ClipDef*>(f.target);
      switch (f.key) {
      case kX: requiredField(f, c->x, v, &Reader::number); break;
      case kY: requiredField(f, c->y, v, &Reader::number); break;
      case kWidth: requiredField(f, c->width, v, &Reader::number); break;
      case kHeight: requiredField(f, c->height, v, &Reader::number); break;
      // rx is the one clip member that may be left out, and end_object() does not ask for it.
      case kRx: optional(c->rx, v, &Reader::number); break;
      default: break;
      }
      break;
    }
    case Ctx::shape: {
      auto* s = static_cast<ShapeDef*>(f.target);
      switch (f.key) {
      case kId: requiredField(f, s->id, v, &Reader::text); break;
      case kType: requiredField(f, s->type, v, &Reader::text); break;
      case kLabel: requiredField(f, s->label, v, &Reader::text); break;
      case kX: requiredField(f, s->x, v, &Reader::number); break;
      case kY: requiredField(f, s->y, v, &Reader::number); break;
      case kWidth: requiredField(f, s->width, v, &Reader::number); break;
      case kHeight: requiredField(f, s->height, v, &Reader::number); break;
      case kConnector: optional(s->connector, v, &Reader::flag); break;
      case kEnds:
        if (v.kind == Kind::null) {
          s->ends.reset();
          break;
        }
        wrongType("an array of numbers", v.kind);
      default: break;
      }
      break;
    }
    case Ctx::item: item(f, v); break;
    case Ctx::paint: {
      if (f.key != kGradient) break;
      auto* paint = static_cast<PaintDef*>(f.target);
      // std::get cannot fail here, because open() stored a Ref in the paint before it pushed this
      // frame.
      requiredField(f, std::get<PaintDef::Ref>(paint->value).gradient, v, &Reader::text);
      break;
    }
    case Ctx::segment: {
      ++f.index;
      auto* segment = static_cast<Segment*>(f.target);
      if (v.kind == Kind::string) {
        segment->emplace_back(strings_.get(*v.text));
      } else if (v.kind == Kind::number) {
        segment->emplace_back(v.number);
      } else {
        wrongType("a string or a number", v.kind);
      }
      break;
    }
    case Ctx::numbers:
      ++f.index;
      // A null inside the list is an error, unlike a null in place of the whole list: number()
      // refuses it.
      static_cast<std::vector<double>*>(f.target)->push_back(number(v));
      break;
    case Ctx::strings:
      ++f.index;
      static_cast<QStringList*>(f.target)->append(text(v));
      break;
    // These lists hold only objects or arrays, so any plain value fails, null included. open() is
    // not called for it, so the index is counted here to make the path name the right element.
    case Ctx::clips: ++f.index; wrongType("a clip object", v.kind);
    case Ctx::items: ++f.index; wrongType("an item object", v.kind);
    case Ctx::shapes: ++f.index; wrongType("a shape object", v.kind);
    case Ctx::stops: ++f.index; wrongType("a stop object", v.kind);
    case Ctx::segments: ++f.index; wrongType("a segment array", v.kind);
    }
    return true;
  }

  void top(Frame& f, const Value& v) {
    auto* file = static_cast<SceneFile*>(f.target);
    switch (f.key) {
    case kName: requiredField(f, file->name, v, &Reader::text); break;
    case kDiagramType: optional(file->diagramType, v, &Reader::text); break;
    case kPaper: optional(file->paper, v, &Reader::text); break;
    case kFont: requiredField(f, file->font, v, &Reader::text); break;
    case kViewBox: case kGradients: case kClips: case kItems:
      // These four are required, so null means missing, whereas for shapes, hide and changed below
      // it means not given.
      if (v.kind == Kind::null) fail("missing");
      wrongType(f.key == kGradients ? "an object of gradients" : "an array", v.kind);
    case kShapes:
      if (v.kind == Kind::null) {
        file->shapes.reset();
        break;
      }
      wrongType("an array of shapes", v.kind);
    case kHide:
      if (v.kind == Kind::null) {
        file->hide.reset();
        break;
      }
      wrongType("an array of strings", v.kind);
    case kGeneration: optional(file->generation, v, &Reader::text); break;
    case kBase: optional(file->base, v, &Reader::text); break;
    case kCaptionsFrom: optional(file->captionsFrom, v, &Reader::integer); break;
    case kChanged:
      if (v.kind == Kind::null) {
        file->changed.reset();
        break;
      }
      wrongType("an array of numbers", v.kind);
    default: break;
    }
  }

  // Only t is required. Whether the other members suit that kind of item is not checked here.
  void item(Frame& f, const Value& v) {
    auto* item = static_cast<ItemDef*>(f.target);
    switch (f.key) {
    case kT: requiredField(f, item->t, v, &Reader::text); break;
    case kX: optional(item->x, v, &Reader::number); break;
    case kY: optional(item->y, v, &Reader::number); break;
    case kWidth: optional(item->width, v, &Reader::number); break;
    case kHeight: optional(item->height, v, &Reader::number); break;
    case kRx: optional(item->rx, v, &Reader::number); break;
    case kRy: optional(item->ry, v, &Reader::number); break;
    case kCx: optional(item->cx, v, &Reader::number); break;
    case kCy: optional(item->cy, v, &Reader::number); break;
    case kR: optional(item->r, v, &Reader::number); break;
    case kClosed: optional(item->closed, v, &Reader::flag); break;
    case kText: optional(item->text, v, &Reader::text); break;
    case kSize: optional(item->size, v, &Reader::number); break;
    case kBold: optional(item->bold, v, &Reader::flag); break;
    case kItalic: optional(item->italic, v, &Reader::flag); break;
    case kStrokeFirst: optional(item->strokeFirst, v, &Reader::flag); break;
    case kAnchor: optional(item->anchor, v, &Reader::text); break;
    case kBaseline: optional(item->baseline, v, &Reader::text); break;
    case kRot: optional(item->rot, v, &Reader::number); break;
    case kHref: optional(item->href, v, &Reader::text); break;
    case kW: optional(item->w, v, &Reader::number); break;
    case kC: optional(item->c, v, &Reader::integer); break;
    case kO: optional(item->o, v, &Reader::integer); break;
    case kF: case kS: {
      auto& paint = f.key == kF ? item->f : item->s;
      if (v.kind == Kind::null) {
        paint.reset();
      } else if (v.kind == Kind::string) {
        // The colour is stored as written, without a check of its form. It replaces a gradient
        // reference given earlier under the same key.
        paint = PaintDef{strings_.get(*v.text)};
      } else {
        wrongType("a colour string or a gradient reference", v.kind);
      }
      break;
    }
    case kPoints: case kDash: case kD:
      // The arrays themselves are read through open(), so only a null can be accepted at this
      // point.
      if (v.kind == Kind::null) {
        if (f.key == kPoints) item->points.reset();
        if (f.key == kDash) item->dash.reset();
        if (f.key == kD) item->d.reset();
        break;
      }
      wrongType(f.key == kD ? "an array of segments" : "an array of numbers", v.kind);
    default: break;
    }
  }

  SceneFile& file_;
  // Mutable because the const readers, such as text(), fill the cache as they go.
  mutable ShortStrings strings_;
  // Empty before the scene's object starts and again after it ends; in between the top frame says
  // where the next event belongs.
  std::vector<Frame> stack_;
  bool done_ = false;
};

} // namespace

SceneFile SceneFile::decode(std::string_view text) {
  SceneFile file;
  // Items are most of a document, rarely shorter than this (the core's average about 120
  // characters); growing the list as it fills would move every item decoded so far, and hold the
  // old list and the new one at once.
  file.items.reserve(text.size() / 100);
  // The reader keeps a reference to file and its frames point inside it, so file has to stay in
  // place until the last event.
  Reader reader(file);
  json::sax_parse(text.begin(), text.end(), &reader);
  // Must follow the parse, since only then is it known whether the scene was closed.
  reader.finish();
  return file;
}
