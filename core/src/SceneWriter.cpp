/*
 * Builds a scene document as JSON text in three growing strings, one each for items, shapes and
 * clips, which documentWith wraps in their arrays behind the head keys. A drawing call such as
 * rect writes its geometry and leaves the object open; the returned Item appends optional keys to
 * the same string, and its destructor closes the object. One Item must therefore be gone before
 * the next begins or a mark is taken. Register shapes and clips before the items that refer to
 * them, since owner and clip write the positions those calls return. Marks are offsets into the
 * item text, from which a stretch can be copied or hashed.
 */
#include "SceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrova::scene {

Rgba rgb(std::uint32_t v) {
  return {static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
          static_cast<std::uint8_t>(v & 0xFF), 255};
}

Rgba withAlpha(Rgba c, std::uint8_t alpha) {
  c.a = alpha;
  return c;
}

Rgba mix(Rgba a, Rgba b, double t) {
  const auto m = [t](std::uint8_t x, std::uint8_t y) {
    // The subtraction is done in int, so a falling channel works too, and the clamped t keeps the
    // result within 0 to 255 for the cast. From 0 to 255 at t = 0.5 gives 127.5, rounded to 128.
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

std::string colorText(Rgba c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  if (c.a != 255) {
    out += digits[c.a >> 4];
    out += digits[c.a & 15];
  }
  return out;
}

// `out` is written only on success, so a caller can preset it with a fallback colour.
bool parseColor(const std::string& text, Rgba& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Eight hex digits exactly fill the 32 bits. With six, red sits in bits 16 to 23, with eight in
  // bits 24 to 31, hence the two ways of unpacking below: "#FF000080" gives 255, 0, 0 with alpha
  // 128.
  std::uint32_t v = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const char ch = text[i];
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  if (text.size() == 7) out = rgb(v);
  else out = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
              static_cast<std::uint8_t>(v)};
  return true;
}

void appendNumber(std::string& out, double value) {
  // JSON has no form for NaN or infinity, so they become 0.
  if (!std::isfinite(value)) value = 0;
  // The limit keeps the product with 100 well inside long long, and the longest result (13 whole
  // digits, sign, point, two decimals) well inside the buffer.
  value = std::clamp(value, -1e12, 1e12);
  // From here on the number is an integer: 12.5 is 1250 and -0.25 is -25. A tiny negative such as
  // -0.001 rounds to 0 and so is written "0", without a sign.
  long long hundredths = std::llround(value * 100);
  // Written by hand into one buffer: scenes write hundreds of thousands of numbers.
  char buffer[32];
  // Digits come out lowest first, so the buffer is filled backwards from its end and `at` finally
  // points at the first character.
  char* end = buffer + sizeof buffer;
  char* at = end;
  const bool negative = hundredths < 0;
  if (negative) hundredths = -hundredths;
  const int frac = static_cast<int>(hundredths % 100);
  if (frac != 0) {
    // A zero in the last decimal is dropped: 50 hundredths give ".5", while 5 hundredths give
    // ".05".
    if (frac % 10) *--at = static_cast<char>('0' + frac % 10);
    *--at = static_cast<char>('0' + frac / 10);
    *--at = '.';
  }
  long long whole = hundredths / 100;
  // Runs at least once, so that 0.25 gets its leading zero.
  do {
    *--at = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (negative) *--at = '-';
  out.append(at, static_cast<size_t>(end - at));
}

void appendString(std::string& out, const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  // Text with nothing to escape is copied in one go. The cast to unsigned in the test matters:
  // where char is signed, UTF-8 bytes above 0x7F would otherwise count as control characters.
  bool plain = true;
  for (const char ch : text)
    if (ch == '"' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) {
      plain = false;
      break;
    }
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  out += '"';
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      switch (ch) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[u >> 4];
        out += hex[u & 15];
      }
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Adds one array to a comma-separated list that has no outer brackets, such as
// ["M",0,0],["L",4,2]; SceneWriter::path supplies the brackets.
void PathData::segment(char command, std::initializer_list<double> numbers) {
  text_ += text_.empty() ? "[\"" : ",[\"";
  text_ += command;
  text_ += '"';
  for (double n : numbers) {
    text_ += ',';
    appendNumber(text_, n);
  }
  text_ += ']';
}

PathData& PathData::move(Pt p) {
  segment('M', {p.x, p.y});
  return *this;
}
PathData& PathData::line(Pt p) {
  segment('L', {p.x, p.y});
  return *this;
}
PathData& PathData::quad(Pt c, Pt p) {
  segment('Q', {c.x, c.y, p.x, p.y});
  return *this;
}
PathData& PathData::cubic(Pt c1, Pt c2, Pt p) {
  segment('C', {c1.x, c1.y, c2.x, c2.y, p.x, p.y});
  return *this;
}
PathData& PathData::close() {
  segment('Z', {});
  return *this;
}

// Closes the object opened by begin. Item cannot be copied, so the brace is written once for each
// item.
Item::~Item() { out_ += '}'; }



Item& Item::fill(Rgba c) {
  out_.append(",\"f\":");
  appendString(out_, colorText(c));
  return *this;
}
Item& Item::stroke(Rgba c) {
  out_.append(",\"s\":");
  appendString(out_, colorText(c));
  return *this;
}
Item& Item::width(double w) {
  // This also holds for a halo of width 1, which then has no "w" key.
  if (w == 1) return *this; // the format's default
  out_.append(",\"w\":");
  appendNumber(out_, w);
  return *this;
}
Item& Item::dash(double on, double off) {
  out_.append(",\"dash\":");
  out_ += '[';
  appendNumber(out_, on);
  out_ += ',';
  appendNumber(out_, off);
  out_ += ']';
  return *this;
}
Item& Item::rx(double r) {
  out_.append(",\"rx\":");
  appendNumber(out_, r);
  return *this;
}
Item& Item::owner(int shape) {
  // A negative number stands for no owner, and no key is written.
  if (shape < 0) return *this;
  out_.append(",\"o\":");
  // Remembers where the digits start and end so that hashBetween can leave them out. These are
  // offsets rather than pointers, because the string may move when it grows.
  const size_t at = out_.size();
  out_ += std::to_string(shape);
  owners_.emplace_back(at, out_.size());
  return *this;
}
Item& Item::clip(int index) {
  // A negative index means no clip. Unlike owner numbers, clip numbers are not recorded, so they
  // count in hashBetween.
  if (index < 0) return *this;
  out_.append(",\"c\":");
  out_ += std::to_string(index);
  return *this;
}
Item& Item::bold() {
  out_.append(",\"bold\":");
  out_ += "true";
  return *this;
}
Item& Item::italic() {
  out_.append(",\"italic\":");
  out_ += "true";
  return *this;
}
Item& Item::anchor(const char* how) {
  out_.append(",\"anchor\":");
  appendString(out_, how);
  return *this;
}
Item& Item::baseline(const char* how) {
  out_.append(",\"baseline\":");
  appendString(out_, how);
  return *this;
}
Item& Item::halo(Rgba c, double w) {
  stroke(c);
  width(w);
  out_.append(",\"strokeFirst\":");
  out_ += "true";
  return *this;
}
SceneWriter::SceneWriter() { items_text_.reserve(1 << 16); }

void SceneWriter::begin(const char* kind) {
  // The separator goes before each item but the first, and the object stays open for the caller's
  // keys. The count rises here, before the item is complete.
  if (items_++) items_text_ += ',';
  items_text_ += "{\"t\":\"";
  items_text_ += kind;
  items_text_ += '"';
}

namespace {
// `key` is the key with its punctuation: ",\"x\":".
template <size_t N>
void field(std::string& out, const char (&key)[N], double v) {
  // N counts the literal's terminating zero, which must not get into the text.
  out.append(key, N - 1);
  appendNumber(out, v);
}
} // namespace

Item SceneWriter::rect(const Box& b) {
  begin("rect");
  field(items_text_, ",\"x\":", b.x);
  field(items_text_, ",\"y\":", b.y);
  field(items_text_, ",\"width\":", b.w);
  field(items_text_, ",\"height\":", b.h);
  return Item(items_text_, owners_);
}

Item SceneWriter::poly(const std::vector<Pt>& points, bool closed) {
  begin("poly");
  // The coordinates form one flat list: points (0,0) and (4,2) become [0,0,4,2].
  items_text_ += ",\"points\":[";
  for (size_t i = 0; i < points.size(); ++i) {
    if (i) items_text_ += ',';
    appendNumber(items_text_, points[i].x);
    items_text_ += ',';
    appendNumber(items_text_, points[i].y);
  }
  items_text_ += ']';
  if (closed) items_text_ += ",\"closed\":true";
  return Item(items_text_, owners_);
}

Item SceneWriter::path(const PathData& d) {
  begin("path");
  items_text_ += ",\"d\":[";
  items_text_ += d.text();
  items_text_ += ']';
  return Item(items_text_, owners_);
}

Item SceneWriter::circle(Pt c, double r) {
  begin("circle");
  field(items_text_, ",\"cx\":", c.x);
  field(items_text_, ",\"cy\":", c.y);
  field(items_text_, ",\"r\":", r);
  return Item(items_text_, owners_);
}

Item SceneWriter::text(Pt at, const std::string& text, double size) {
  begin("text");
  field(items_text_, ",\"x\":", at.x);
  field(items_text_, ",\"y\":", at.y);
  items_text_ += ",\"text\":";
  appendString(items_text_, text);
  field(items_text_, ",\"size\":", size);
  return Item(items_text_, owners_);
}

Item SceneWriter::image(const Box& b, const std::string& href) {
  begin("image");
  field(items_text_, ",\"x\":", b.x);
  field(items_text_, ",\"y\":", b.y);
  field(items_text_, ",\"width\":", b.w);
  field(items_text_, ",\"height\":", b.h);
  items_text_ += ",\"href\":";
  appendString(items_text_, href);
  return Item(items_text_, owners_);
}

int SceneWriter::shape(const ShapeEntry& s) {
  std::string& o = shapes_text_;
  // A shape entry is complete when the call returns, unlike an item, so nothing can be added to it
  // later.
  if (shapes_) o += ',';
  o += "{\"id\":";
  appendString(o, s.id);
  o += ",\"type\":";
  appendString(o, s.type);
  o += ",\"label\":";
  appendString(o, s.label);
  field(o, ",\"x\":", s.frame.x);
  field(o, ",\"y\":", s.frame.y);
  field(o, ",\"width\":", s.frame.w);
  field(o, ",\"height\":", s.frame.h);
  if (s.connector) o += ",\"connector\":true";
  if (s.hasEnds) {
    o += ",\"ends\":[";
    appendNumber(o, s.from.x);
    o += ',';
    appendNumber(o, s.from.y);
    o += ',';
    appendNumber(o, s.to.x);
    o += ',';
    appendNumber(o, s.to.y);
    o += ']';
  }
  o += '}';
  // Taken after the closing brace and before any following comma; shapeText relies on this to cut
  // out single entries.
  shapeEnds_.push_back(o.size());
  return shapes_++;
}

int SceneWriter::clip(const Box& b, double rx) {
  std::string& o = clips_text_;
  if (clips_) o += ',';
  o += "{\"x\":";
  appendNumber(o, b.x);
  field(o, ",\"y\":", b.y);
  field(o, ",\"width\":", b.w);
  field(o, ",\"height\":", b.h);
  // The radius is held to half the shorter side, so a 10 by 4 box asked for 5 gets 2. A result of
  // zero or less leaves the key out.
  const double r = std::min({rx, b.w / 2, b.h / 2});
  if (r > 0) field(o, ",\"rx\":", r);
  o += '}';
  return clips_++;
}

namespace {

// 64-bit mixing of a text, eight bytes at a time.
std::uint64_t mix(std::uint64_t h, std::string_view text) {
  // The constant is odd, so multiplying by it modulo 2^64 maps different states to different
  // states.
  constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    // memcpy reads eight bytes at any alignment. The value follows the machine's byte order, so
    // hashes do not compare between machines that differ in it.
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  std::uint64_t tail = 0;
  // Zero to seven bytes are left over. Their number is mixed in below, so that a tail ending in
  // zero bytes differs from a shorter one.
  std::memcpy(&tail, text.data() + i, text.size() - i);
  h = (h ^ tail ^ (std::uint64_t(text.size() - i) << 56)) * k;
  return h ^ (h >> 32);
}

} // namespace

std::uint64_t hashText(std::uint64_t seed, std::string_view text) { return mix(seed, text); }

std::string_view SceneWriter::itemsBetween(const WriterMark& from, const WriterMark& to) const {
  // The view points into the item text and is good only until more items are written. `from` must
  // be the earlier mark.
  std::string_view text(items_text_.data() + from.text, to.text - from.text);
  if (!text.empty() && text.front() == ',') text.remove_prefix(1);
  return text;
}

std::uint64_t SceneWriter::hashBetween(const WriterMark& from, const WriterMark& to) const {
  // Starts from the number of items, then hashes the stretches between owner numbers. For an item
  // holding "o":12 these are the text up to the colon and the text after the 2, so "o":7 in its
  // place gives the same pieces.
  std::uint64_t h = 0x84222325CBF29CE4ull ^ (to.items - from.items);
  size_t at = from.text;
  for (size_t i = from.owners; i < to.owners; ++i) {
    h = mix(h, std::string_view(items_text_.data() + at, owners_[i].first - at));
    at = owners_[i].second;
  }
  // The rest after the last owner number, or the whole text when there is none.
  return mix(h, std::string_view(items_text_.data() + at, to.text - at));
}

std::string_view SceneWriter::shapeText(int at) const {
  // `at` must be a position returned by shape(). With ends at 40 and 90, entry 1 runs from 41 to
  // 90.
  const size_t from = at == 0 ? 0 : shapeEnds_[size_t(at - 1)] + 1; // past the separating comma
  return std::string_view(shapes_text_.data() + from, shapeEnds_[size_t(at)] - from);
}

std::string SceneWriter::document(const std::string& name, const std::string& diagramType, Rgba paper,
                                  const Box& viewBox, const std::vector<std::string>* hide,
                                  const std::string& extra) const {
  std::string tail;
  // A null `hide` writes no key, while an empty list writes an empty array. Each part of the tail
  // brings its own leading comma, because it follows the shape list.
  if (hide) {
    tail += ",\"hide\":[";
    for (size_t i = 0; i < hide->size(); ++i) {
      if (i) tail += ',';
      appendString(tail, (*hide)[i]);
    }
    tail += ']';
  }
  tail += extra;
  return documentWith(items_text_, name, diagramType, paper, viewBox, tail);
}

// `items` comes from the caller but shapes and clips from this writer, so the owner and clip
// numbers inside `items` must be positions in this writer's lists.
std::string SceneWriter::documentWith(const std::string& items, const std::string& name,
                                      const std::string& diagramType, Rgba paper, const Box& viewBox,
                                      const std::string& extra) const {
  std::string out;
  // The three lists make up nearly all of a large document; the 512 extra bytes are for the head
  // keys.
  out.reserve(items.size() + shapes_text_.size() + clips_text_.size() + extra.size() + 512);
  out += "{\"name\":";
  appendString(out, name);
  out += ",\"diagramType\":";
  appendString(out, diagramType);
  out += ",\"paper\":";
  appendString(out, colorText(paper));
  out += ",\"viewBox\":[";
  appendNumber(out, viewBox.x);
  out += ',';
  appendNumber(out, viewBox.y);
  out += ',';
  appendNumber(out, viewBox.w);
  out += ',';
  appendNumber(out, viewBox.h);
  out += "],\"font\":\"system-ui\",\"gradients\":{},\"clips\":[";
  out += clips_text_;
  out += "],\"items\":[";
  out += items;
  out += "],\"shapes\":[";
  out += shapes_text_;
  out += ']';
  out += extra;
  out += '}';
  return out;
}

} // namespace kestrova::scene
