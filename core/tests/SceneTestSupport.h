/*
 * Checks scene documents and looks things up in them for the scene and palette tests. The checker
 * walks the document from its top-level keys through clips and shapes to the items, because items
 * refer to clips and shapes by position and those lists must be known first. It collects messages
 * instead of stopping at the first, so one failing test can show several faults. The two lookups
 * trust those positions and keys, so they belong on documents that keep the format. Nothing is
 * shared between calls except constant tables.
 */
#pragma once
// A strict reader of scene documents for the scene tests: every key the core writes must have the
// type and range the format gives it, every item must be drawable, and the core may use only the
// keys the format names. Answers the problems found, empty when the document is sound.
#include "Json.h"
#include "Model.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace scenetest {

using kestrova::Json;

// Takes six hex digits, or eight with two more at the end, in capitals: "#1B2B45" passes,
// "#1b2b45" and "#FFF" do not. The expression is compiled once, on the first call.
inline bool isColor(const Json& v) {
  static const std::regex form("#[0-9A-F]{6}([0-9A-F]{2})?");
  return v.is_string() && std::regex_match(v.get<std::string>(), form);
}

// The size is a lower bound, so a caller that needs an exact count must compare it as well. With
// the default an empty array passes.
inline bool numbers(const Json& v, size_t atLeast = 0) {
  if (!v.is_array() || v.size() < atLeast) return false;
  for (const Json& n : v)
    if (!n.is_number()) return false;
  return true;
}

// Returns early in two cases, when the document is no object and when it has no array of items;
// all other problems are added to the list and the reading goes on.
inline std::vector<std::string> problems(const Json& doc) {
  std::vector<std::string> out;
  const auto bad = [&out](const std::string& where, const std::string& what) { out.push_back(where + ": " + what); };
  if (!doc.is_object()) return {"document: not an object"};
  static const std::set<std::string> top = {"name", "diagramType", "paper", "viewBox", "font", "gradients",
                                            "clips", "items", "shapes", "hide", "generation",
                                            "base", "captionsFrom", "changed"};
  for (const auto& [k, v] : doc.items())
    if (!top.count(k)) bad("document", "unknown key " + k);
  for (const char* key : {"generation", "base"})
    if (doc.contains(key) && !doc[key].is_string()) bad(key, "not a string");
  // A position equal to the number of items is allowed and leaves no item from there on: with five
  // items, 0 to 5 are valid.
  if (doc.contains("captionsFrom") &&
      !(doc["captionsFrom"].is_number_unsigned() && doc["captionsFrom"].get<size_t>() <= doc.value("items", Json::array()).size()))
    bad("captionsFrom", "not a position in the items");
  if (doc.contains("changed") && !doc["changed"].is_array()) bad("changed", "not an array");
  if (!doc.contains("name") || !doc["name"].is_string()) bad("name", "missing or not a string");
  if (doc.contains("diagramType") && !doc["diagramType"].is_string()) bad("diagramType", "not a string");
  if (doc.contains("paper") && !isColor(doc["paper"])) bad("paper", "not a colour");
  if (!doc.contains("viewBox") || !numbers(doc["viewBox"], 4)) bad("viewBox", "not four numbers");
  else if (doc["viewBox"][2].get<double>() <= 0 || doc["viewBox"][3].get<double>() <= 0) bad("viewBox", "empty");
  if (!doc.contains("font") || !doc["font"].is_string()) bad("font", "missing");
  if (!doc.contains("gradients") || !doc["gradients"].is_object()) bad("gradients", "missing");
  // A missing list becomes null here, which fails the array test. The loop repeats that test in
  // its condition, so a value of another type is reported once and not walked.
  const Json clips = doc.value("clips", Json());
  if (!clips.is_array()) bad("clips", "missing");
  for (size_t i = 0; clips.is_array() && i < clips.size(); ++i) {
    const Json& c = clips[i];
    for (const char* k : {"x", "y", "width", "height"})
      if (!c.contains(k) || !c[k].is_number()) bad("clip " + std::to_string(i), std::string(k) + " missing");
    // A corner radius may reach half of the shorter side: a clip of 40 by 20 takes at most 10.
    if (c.contains("rx") && (!c["rx"].is_number() || c["rx"].get<double>() > c.value("width", 0.0) / 2 ||
                             c["rx"].get<double>() > c.value("height", 0.0) / 2))
      bad("clip " + std::to_string(i), "rx beyond half the clip");
  }
  // Shapes may be left out, unlike clips. The list then counts as empty, and an item that names an
  // owner is reported below.
  const Json shapes = doc.value("shapes", Json::array());
  if (!shapes.is_array()) bad("shapes", "not an array");
  for (size_t i = 0; shapes.is_array() && i < shapes.size(); ++i) {
    const Json& s = shapes[i];
    const std::string where = "shape " + std::to_string(i);
    for (const char* k : {"id", "type", "label"})
      if (!s.contains(k) || !s[k].is_string()) bad(where, std::string(k) + " missing");
    for (const char* k : {"x", "y", "width", "height"})
      if (!s.contains(k) || !s[k].is_number()) bad(where, std::string(k) + " missing");
    if (s.contains("connector") && !s["connector"].is_boolean()) bad(where, "connector not a boolean");
    // The helper only sets a minimum, so the size is compared too: the ends are exactly two
    // points, x and y of one and then of the other.
    if (s.contains("ends") && !(numbers(s["ends"], 4) && s["ends"].size() == 4)) bad(where, "ends not four numbers");
    for (const auto& [k, v] : s.items())
      if (!std::set<std::string>{"id", "type", "label", "x", "y", "width", "height", "connector", "ends"}.count(k))
        bad(where, "unknown key " + k);
  }
  if (doc.contains("hide")) {
    if (!doc["hide"].is_array()) bad("hide", "not an array");
    else
      for (const Json& h : doc["hide"])
        if (!h.is_string()) bad("hide", "not a string");
  }
  const Json items = doc.value("items", Json());
  // The answer is never empty here: it holds the problems found so far or, failing those, the
  // missing items.
  if (!items.is_array()) return out.empty() ? std::vector<std::string>{"items: missing"} : out;
  static const std::set<std::string> kinds = {"rect", "poly", "path", "circle", "ellipse", "text", "image"};
  // These tables serve all kinds of item alike. A new key in the scene format must be entered in
  // one of them, or every item that carries it is reported as unknown.
  static const std::set<std::string> numberKeys = {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "size", "rot", "w"};
  static const std::set<std::string> flagKeys = {"closed", "bold", "italic", "strokeFirst"};
  static const std::set<std::string> other = {"t", "points", "d", "text", "anchor", "baseline", "href", "f", "s", "dash", "c", "o"};
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& it = items[i];
    const std::string where = "item " + std::to_string(i);
    if (!it.is_object() || !it.contains("t") || !it["t"].is_string() || !kinds.count(it["t"].get<std::string>())) {
      bad(where, "no drawable kind");
      // The checks below read the kind as a string, so an item without a usable one is left after
      // this single message.
      continue;
    }
    const std::string t = it["t"];
    for (const auto& [k, v] : it.items()) {
      if (numberKeys.count(k)) {
        if (!v.is_number()) bad(where, k + " not a number");
      } else if (flagKeys.count(k)) {
        if (!v.is_boolean()) bad(where, k + " not a boolean");
      } else if (!other.count(k)) {
        bad(where, "unknown key " + k);
      }
    }
    for (const char* k : {"f", "s"})
      if (it.contains(k) && !isColor(it[k])) bad(where, std::string(k) + " not a colour");
    if (it.contains("w") && it["w"].is_number() && it["w"].get<double>() < 0) bad(where, "negative width");
    if (it.contains("dash") && !numbers(it["dash"], 1)) bad(where, "dash not numbers");
    // The type is tested before the value is read as a number. With three clips the valid
    // positions are 0 to 2; with none, every position is reported.
    if (it.contains("c") && (!it["c"].is_number_integer() || it["c"].get<long long>() < 0 ||
                             it["c"].get<size_t>() >= clips.size()))
      bad(where, "c not a clip position");
    if (it.contains("o") && (!it["o"].is_number_integer() || it["o"].get<long long>() < 0 ||
                             it["o"].get<size_t>() >= shapes.size()))
      bad(where, "o not a shape position");
    // The default is expressed by leaving the key out, so writing "start" is reported as well.
    if (it.contains("anchor") && it["anchor"] != "middle" && it["anchor"] != "end") bad(where, "anchor");
    if (it.contains("baseline") && it["baseline"] != "central" && it["baseline"] != "middle" && it["baseline"] != "hanging")
      bad(where, "baseline");
    if (t == "text") {
      if (!it.contains("text") || !it["text"].is_string()) bad(where, "text without text");
      if (!it.contains("size") || !it["size"].is_number() || it["size"].get<double>() <= 0) bad(where, "text without size");
    } else if (t == "poly") {
      // Points are one flat list of x and y in turn, so two points need four numbers and an odd
      // count is wrong. The second half runs only when the first found an array.
      if (!numbers(it.value("points", Json()), 4) || it["points"].size() % 2) bad(where, "poly points");
    } else if (t == "image") {
      if (!it.contains("href") || !it["href"].is_string()) bad(where, "image without href");
    } else if (t == "path") {
      const Json d = it.value("d", Json());
      if (!d.is_array() || d.empty()) bad(where, "path without segments");
      for (const Json& seg : d.is_array() ? d : Json::array()) {
        // The numbers that follow each command. The command itself is an entry too, so a "C"
        // segment has seven entries and a "Z" segment one.
        static const std::map<std::string, size_t> arity = {{"M", 2}, {"L", 2}, {"Q", 4}, {"C", 6}, {"Z", 0}};
        if (!seg.is_array() || seg.empty() || !seg[0].is_string() || !arity.count(seg[0].get<std::string>())) {
          bad(where, "segment command " + seg.dump());
          continue;
        }
        if (seg.size() != arity.at(seg[0].get<std::string>()) + 1) bad(where, "segment numbers " + seg.dump());
        for (size_t k = 1; k < seg.size(); ++k)
          if (!seg[k].is_number()) bad(where, "segment number " + seg.dump());
      }
    }
  }
  return out;
}

// The items owned by the shape with this id.
inline std::vector<Json> ownedBy(const Json& doc, const std::string& id) {
  // Copies the items in drawing order, which lets callers take the front one as the first drawn.
  // An id that owns nothing gives an empty list.
  std::vector<Json> out;
  const Json& shapes = doc["shapes"];
  for (const Json& it : doc["items"]) {
    if (!it.contains("o")) continue;
    const Json& s = shapes[it["o"].get<size_t>()];
    if (s["id"] == id) out.push_back(it);
  }
  return out;
}

// The pointer leads into the document passed in, so that must outlive it; null when no shape has
// the id.
inline const Json* shapeNamed(const Json& doc, const std::string& id) {
  for (const Json& s : doc["shapes"])
    if (s["id"] == id) return &s;
  return nullptr;
}

} // namespace scenetest
