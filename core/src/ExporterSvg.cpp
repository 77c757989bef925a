/*
 * Writes a scene, the JSON list of drawing items, as one standalone SVG text. svgOfScene parses
 * the scene and hands it to an SvgWriter, which appends everything to a single string: header,
 * title, definitions, paper, then the items in scene order, so later ones cover earlier ones. The
 * definitions must come before the items, because they fill the gradient ids and the clip count
 * that the items' references are checked against. Malformed items are left out, while a scene
 * without a usable viewBox is refused.
 */
#include "ExporterSvg.h"

#include "CoreError.h"
#include "DocExport.h"
#include "SceneFile.h"
#include "SceneWriter.h"
#include "Words.h"

#include <algorithm>
#include <map>

namespace kestrova {
namespace {

using scene::appendNumber;
using scene::Rgba;

// The pointer leads into the scene itself and lives only as long as it; null when the value is
// missing or no string.
const std::string* textOf(const Json& o, const char* key) {
  const Json* value = fieldOf(o, key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

bool isTrue(const Json& o, const char* key) { return flag(o, key); }

// A colour of the scene; anything unreadable draws black, as the canvas reads it.
Rgba colorOf(const std::string& text) {
  Rgba c;
  // An unreadable text of nine characters, the length of "#" with eight digits, turns fully
  // transparent; one of another length turns opaque black.
  if (!scene::parseColor(text, c)) c = text.size() == 9 ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 255};
  return c;
}

// Alpha is forced to 255 to leave it out of the colour text; callers write it as a separate
// opacity attribute.
std::string rgbText(Rgba c) { return scene::colorText({c.r, c.g, c.b, 255}); }

// Raster pictures only, recognised by their first bytes: an SVG inside a drawing could carry
// script, and anything else would not show.
const char* pictureType(const std::vector<std::uint8_t>& b) {
  const auto starts = [&b](std::initializer_list<std::uint8_t> magic, size_t at = 0) {
    // The length check comes first, since std::equal would read past the end of a short picture.
    if (b.size() < at + magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), b.begin() + static_cast<long>(at));
  };
  if (starts({0x89, 'P', 'N', 'G'})) return "image/png";
  if (starts({0xFF, 0xD8, 0xFF})) return "image/jpeg";
  if (starts({'G', 'I', 'F', '8'})) return "image/gif";
  // RIFF is a container for several formats, so the name at byte 8 has to match as well.
  if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return "image/webp";
  return nullptr;
}

// Good for one drawing: write moves the finished text out. The scene and the model are held by
// reference and must outlive the writer.
class SvgWriter {
public:
  SvgWriter(const Json& scene, const Model& model) : scene_(scene), model_(model) {}

  SvgDrawing write(const std::string& title, const std::string& description) {
    const Json& box = scene_.at("viewBox");
    if (!box.is_array() || box.size() < 4) throw CoreError(L("장면의 viewBox 가 올바르지 않습니다"));
    double v[4];
    // An entry that is no number counts as 0, so a damaged box still gives a drawing.
    for (size_t i = 0; i < 4; ++i) v[i] = box[i].is_number() ? box[i].get<double>() : 0;
    const double width = std::max(0.0, v[2]), height = std::max(0.0, v[3]);

    out_.reserve(1 << 16);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\"";
    attr("width", width);
    attr("height", height);
    out_ += " viewBox=\"";
    for (int i = 0; i < 4; ++i) {
      if (i) out_ += ' ';
      // The origin may be negative but the size may not: -10 -5 200 -3 is written as -10 -5 200 0.
      appendNumber(out_, i < 2 ? v[i] : std::max(0.0, v[i]));
    }
    // The miter limit is stated because SVG's own default is 4, which would cut off sharp corners
    // sooner. Preserved space keeps runs of blanks in texts from collapsing.
    out_ += "\" font-family=\"'Noto Sans CJK KR', 'Noto Sans', sans-serif\" stroke-miterlimit=\"10\""
            " xml:space=\"preserve\">\n";
    out_ += "<title>" + htmlEscape(title) + "</title>\n";
    if (!description.empty()) out_ += "<desc>" + htmlEscape(description) + "</desc>\n";
    // Has to run before any item is written: until then no gradient name resolves and every clip
    // index is out of range.
    definitions();

    const std::string* paper = textOf(scene_, "paper");
    // A scene that names no paper gets white; fully transparent paper writes no rectangle at all.
    const Rgba paperColor = paper ? colorOf(*paper) : Rgba{255, 255, 255, 255};
    if (paperColor.a != 0) {
      out_ += "<rect";
      // Starts at the box's origin rather than at 0,0, so the paper covers the view wherever it
      // lies.
      attr("x", v[0]);
      attr("y", v[1]);
      attr("width", width);
      attr("height", height);
      color("fill", paperColor);
      out_ += "/>\n";
    }
    if (const auto items = scene_.find("items"); items != scene_.end() && items->is_array())
      for (const Json& item : *items)
        if (item.is_object()) this->item(item);
    out_ += "</svg>\n";
    return {std::move(out_), width, height};
  }

private:
  void attr(const char* name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendNumber(out_, value);
    out_ += '"';
  }
  // Only the value is escaped; the name goes out as it is and must be a plain literal.
  void attr(const char* name, const std::string& value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += htmlEscape(value);
    out_ += '"';
  }
  void color(const char* name, Rgba c) {
    attr(name, rgbText(c));
    // The first letter tells fill from stroke, so these are the only two names to pass. An alpha
    // of 128 becomes an opacity of 128/255, about 0.5; full alpha needs no attribute.
    if (c.a != 255) attr(name[0] == 'f' ? "fill-opacity" : "stroke-opacity", c.a / 255.0);
  }

  // Gradients and clips under ids of our own: the scene's names never become XML ids.
  void definitions() {
    const auto gradients = scene_.find("gradients");
    const auto clips = scene_.find("clips");
    const bool anyGradient = gradients != scene_.end() && gradients->is_object() && !gradients->empty();
    const bool anyClip = clips != scene_.end() && clips->is_array() && !clips->empty();
    // Avoids an empty defs element.
    if (!anyGradient && !anyClip) return;
    out_ += "<defs>\n";
    if (anyGradient) {
      for (const auto& [name, g] : gradients->items()) {
        if (!g.is_object()) continue;
        // Numbered by the gradients already taken, g0, g1 and so on; entries skipped above use up
        // no number.
        const std::string id = "g" + std::to_string(gradientIds_.size());
        gradientIds_[name] = id;
        out_ += "<linearGradient id=\"" + id + "\"";
        // No gradientUnits is written, so by SVG's default these are fractions of the painted
        // item's own box.
        attr("x1", number(g, "x1"));
        attr("y1", number(g, "y1"));
        attr("x2", number(g, "x2"));
        attr("y2", number(g, "y2"));
        out_ += ">";
        if (const auto stops = g.find("stops"); stops != g.end() && stops->is_array()) {
          for (const Json& stop : *stops) {
            if (!stop.is_object()) continue;
            out_ += "<stop";
            attr("offset", number(stop, "offset"));
            const std::string* c = textOf(stop, "color");
            const Rgba rgba = c ? colorOf(*c) : Rgba{};
            attr("stop-color", rgbText(rgba));
            if (rgba.a != 255) attr("stop-opacity", rgba.a / 255.0);
            out_ += "/>";
          }
        }
        out_ += "</linearGradient>\n";
      }
    }
    if (anyClip) {
      for (size_t i = 0; i < clips->size(); ++i) {
        const Json& c = (*clips)[i];
        // Items refer to clips by position, so an entry that is no object still gets its element
        // and the ids stay in step with the list.
        out_ += "<clipPath id=\"c" + std::to_string(i) + "\"><rect";
        if (c.is_object()) {
          const double w = number(c, "width"), h = number(c, "height"), r = number(c, "rx");
          attr("x", number(c, "x"));
          attr("y", number(c, "y"));
          attr("width", w);
          attr("height", h);
          if (r > 0) {
            // Each radius is held to half its side: rx 10 on a 12 by 40 clip gives rx 6 and ry 10.
            attr("rx", std::min(r, w / 2));
            attr("ry", std::min(r, h / 2));
          }
        }
        out_ += "/></clipPath>\n";
      }
      // Set only once the clips are written; clip() takes it as the upper bound for an index.
      clipCount_ = clips->size();
    }
    out_ += "</defs>\n";
  }

  // Fill and stroke of a geometric item; a text takes only colours and is stroked only as a halo.
  void paints(const Json& item, bool isText) {
    const auto f = item.find("f");
    bool filled = false;
    if (f != item.end() && f->is_string()) {
      color("fill", colorOf(f->get_ref<const std::string&>()));
      filled = true;
    } else if (!isText && f != item.end() && f->is_object()) {
      const std::string* ref = textOf(*f, "gradient");
      // A gradient the definitions did not write is not found here, and the item ends up unfilled
      // instead of pointing at a missing id.
      const auto id = ref ? gradientIds_.find(*ref) : gradientIds_.end();
      if (id != gradientIds_.end()) {
        out_ += " fill=\"url(#" + id->second + ")\"";
        filled = true;
      }
    }
    // Must be said outright, because SVG fills with black when the attribute is absent.
    if (!filled) out_ += " fill=\"none\"";

    const std::string* s = textOf(item, "s");
    // Other texts that carry a stroke colour are written without it.
    if (!s || (isText && !isTrue(item, "strokeFirst"))) return;
    color("stroke", colorOf(*s));
    const double w = number(item, "w", 1);
    // 1 is SVG's default width and also the value assumed when the item gives none.
    if (w != 1) attr("stroke-width", w);
    if (isText) {
      // The stroke is painted beneath the fill, so a wide halo surrounds the letters without
      // eating into them; round joins keep it free of spikes.
      out_ += " paint-order=\"stroke\" stroke-linejoin=\"round\"";
      return;
    }
    if (const auto dash = item.find("dash"); dash != item.end() && dash->is_array() && !dash->empty()) {
      out_ += " stroke-dasharray=\"";
      bool first = true;
      for (const Json& n : *dash) {
        if (!first) out_ += ' ';
        first = false;
        // Negative lengths are an error in SVG, which would void the whole dash list; 0 keeps the
        // other entries working.
        appendNumber(out_, n.is_number() ? std::max(0.0, n.get<double>()) : 0.0);
      }
      out_ += '"';
    }
  }

  void clip(const Json& item) {
    const auto c = item.find("c");
    if (c == item.end() || !c->is_number_integer()) return;
    const auto index = c->get<long long>();
    // An index outside the written clips is ignored and the item is drawn unclipped.
    if (index < 0 || static_cast<size_t>(index) >= clipCount_) return;
    out_ += " clip-path=\"url(#c" + std::to_string(index) + ")\"";
  }

  // Appends the usable segments to `out` and returns false when there are none. A segment with an
  // unknown command or too few numbers is dropped on its own and the rest of the path stays.
  static bool pathData(const Json& d, std::string& out) {
    if (!d.is_array()) return false;
    for (const Json& seg : d) {
      if (!seg.is_array() || seg.empty() || !seg[0].is_string()) continue;
      const std::string& command = seg[0].get_ref<const std::string&>();
      // Numbers the command takes: one point for M and L, two for Q, three for C.
      size_t needs;
      if (command == "M" || command == "L") needs = 2;
      else if (command == "Q") needs = 4;
      else if (command == "C") needs = 6;
      else if (command == "Z") needs = 0;
      else continue;
      // The command itself takes one entry, so ["Q", 1, 2, 3] has 4 where 5 are needed and is
      // skipped; surplus numbers are ignored.
      if (seg.size() < needs + 1) continue;
      if (!out.empty()) out += ' ';
      out += command;
      for (size_t i = 1; i <= needs; ++i) {
        out += ' ';
        appendNumber(out, seg[i].is_number() ? seg[i].get<double>() : 0.0);
      }
    }
    return !out.empty();
  }

  // Each shape branch writes an open tag with its geometry, and the shared end adds paints and
  // clip and closes it. A branch that gives up must therefore return before it has written
  // anything.
  void item(const Json& item) {
    const std::string* kind = textOf(item, "t");
    if (!kind) return;
    const std::string& t = *kind;
    if (t == "rect") {
      const double w = number(item, "width"), h = number(item, "height"), r = number(item, "rx");
      out_ += "<rect";
      attr("x", number(item, "x"));
      attr("y", number(item, "y"));
      attr("width", std::max(0.0, w));
      attr("height", std::max(0.0, h));
      if (r > 0) {
        attr("rx", std::min(r, w / 2));
        attr("ry", std::min(r, h / 2));
      }
    } else if (t == "poly") {
      const auto points = item.find("points");
      // Four numbers are two points, the least that makes a line.
      if (points == item.end() || !points->is_array() || points->size() < 4) return;
      out_ += isTrue(item, "closed") ? "<polygon points=\"" : "<polyline points=\"";
      // Coordinates go in pairs and an odd last number is dropped: 0 0 10 0 5 becomes "0,0 10,0".
      for (size_t i = 0; i + 1 < points->size(); i += 2) {
        if (i) out_ += ' ';
        appendNumber(out_, (*points)[i].is_number() ? (*points)[i].get<double>() : 0.0);
        out_ += ',';
        appendNumber(out_, (*points)[i + 1].is_number() ? (*points)[i + 1].get<double>() : 0.0);
      }
      out_ += '"';
    } else if (t == "path") {
      // Collected apart from the output, so a path without usable segments leaves no half-written
      // tag behind.
      std::string d;
      const auto segments = item.find("d");
      if (segments == item.end() || !pathData(*segments, d)) return;
      out_ += "<path d=\"" + d + "\"";
    } else if (t == "circle") {
      out_ += "<circle";
      attr("cx", number(item, "cx"));
      attr("cy", number(item, "cy"));
      attr("r", std::max(0.0, number(item, "r")));
    } else if (t == "ellipse") {
      out_ += "<ellipse";
      attr("cx", number(item, "cx"));
      attr("cy", number(item, "cy"));
      attr("rx", std::max(0.0, number(item, "rx")));
      attr("ry", std::max(0.0, number(item, "ry")));
    } else if (t == "text") {
      // Texts and images write their whole element themselves and must not reach the shared end
      // below.
      text(item);
      return;
    } else if (t == "image") {
      image(item);
      return;
    } else {
      return; // kinds this drawing does not know draw nothing, as on the canvas
    }
    paints(item, false);
    clip(item);
    out_ += "/>\n";
  }

  void text(const Json& item) {
    const std::string* content = textOf(item, "text");
    const auto size = item.find("size");
    // Content and a numeric size are required; without either nothing is drawn.
    if (!content || size == item.end() || !size->is_number()) return;
    const double x = number(item, "x"), y = number(item, "y");
    out_ += "<text";
    attr("x", x);
    attr("y", y);
    attr("font-size", size->get<double>());
    if (isTrue(item, "bold")) out_ += " font-weight=\"bold\"";
    if (isTrue(item, "italic")) out_ += " font-style=\"italic\"";
    // Only these values are passed on; any other leaves SVG's default, the start of the text. The
    // baseline below is handled alike.
    if (const std::string* a = textOf(item, "anchor"); a && (*a == "middle" || *a == "end"))
      out_ += " text-anchor=\"" + *a + "\"";
    if (const std::string* b = textOf(item, "baseline"); b && (*b == "middle" || *b == "central" || *b == "hanging"))
      out_ += " dominant-baseline=\"" + *b + "\"";
    // Turns the text about its own x,y in degrees, so the anchor point stays in place.
    if (const double rot = number(item, "rot"); rot != 0) {
      out_ += " transform=\"rotate(";
      appendNumber(out_, rot);
      out_ += ' ';
      appendNumber(out_, x);
      out_ += ' ';
      appendNumber(out_, y);
      out_ += ")\"";
    }
    paints(item, true);
    clip(item);
    out_ += '>';
    out_ += htmlEscape(*content);
    out_ += "</text>\n";
  }

  // Pictures are embedded as data; a reference to anything outside the model draws nothing, so
  // opening the drawing never fetches a file. Pictures stored gzip-packed are left out as well.
  void image(const Json& item) {
    const std::string* href = textOf(item, "href");
    static const std::string scheme = "kestrova-file:";
    // A match at position 0 means the reference starts with the scheme; what follows it is the
    // picture's id in the model.
    if (!href || href->rfind(scheme, 0) != 0) return;
    const Json* picture = model_.pictures.find(href->substr(scheme.size()));
    if (!picture) return;
    // Qualified because the member function text hides the free one inside this class.
    const auto bytes = scene::base64Decode(kestrova::text(*picture, "data"));
    if (!bytes) return;
    // The type comes from the decoded bytes alone; a picture that matches none of the known
    // beginnings is left out.
    const char* type = pictureType(*bytes);
    if (!type) return;
    out_ += "<image";
    attr("x", number(item, "x"));
    attr("y", number(item, "y"));
    attr("width", std::max(0.0, number(item, "width")));
    attr("height", std::max(0.0, number(item, "height")));
    // Stretches the picture to fill the given box; SVG would otherwise keep its proportions and
    // leave margins.
    out_ += " preserveAspectRatio=\"none\"";
    clip(item);
    out_ += " xlink:href=\"data:";
    out_ += type;
    out_ += ";base64,";
    // Encoded afresh from the decoded bytes, so the stored text itself never enters the attribute,
    // which is written without escaping.
    out_ += scene::base64Encode(*bytes);
    out_ += "\"/>\n";
  }

  const Json& scene_;
  const Model& model_;
  std::string out_;
  // Gradient name in the scene to the id written for it.
  std::map<std::string, std::string> gradientIds_;
  size_t clipCount_ = 0;
};

} // namespace

SvgDrawing svgOfScene(const std::string& scene, const Model& model, const std::string& title,
                      const std::string& description) {
  // Parsing without exceptions yields a discarded value for broken text, which the object check
  // below refuses along with every other wrong kind.
  const Json document = Json::parse(scene, nullptr, false);
  if (!document.is_object() || !document.contains("viewBox")) throw CoreError(L("장면이 올바르지 않습니다"));
  // The writer refers to `document`, which lives until the finished drawing is returned.
  return SvgWriter(document, model).write(title, description);
}

} // namespace kestrova
