/*
 * Writes ERwin XML by joining strings, and reads it back into a compact tree. The small helpers
 * each make one element, model puts the groups together and wrap adds the outer tag; make uses
 * them for the named fixtures and large for a generated model of a chosen size. Elements are tied
 * together by ids written into the text, so a reference works only if the caller also writes the
 * element with that id. compactTree is a one-pass scanner for this XML alone and depends on how
 * the helpers write it: double-quoted attributes, and no bare angle bracket in a value.
 */
#include "ErwinFixtures.h"

#include <set>
#include <stdexcept>
#include <tuple>

namespace kestrova::erwinfixtures {
namespace {

// Opens the outer element without closing it; wrap adds the end tag. The prefixes used by the
// helpers are declared here.
const char* const kHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<erwin xmlns="http://www.ca.com/erwin/data" xmlns:EMX="http://www.ca.com/erwin/EMX" xmlns:UDP="http://www.ca.com/erwin/EMX/UDP" Format="erwin_Repository" FileVersion="9.8.0">
)";

// Used for subject area names, so that "<Main Subject Area>" is written as "&lt;Main Subject
// Area&gt;". The other helpers insert their arguments as they are, so names passed to them must
// hold no markup, and props must already be XML.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
  return out;
}

std::string wrap(const std::string& model) { return kHead + model + "</erwin>\n"; }

// The key flag is written as type 100 or 0 and the not-null flag as 1 or 0. `extra` is finished
// XML placed among the properties, which is how a column gets its foreign key references, a
// definition or the hidden mark.
std::string attribute(const std::string& id, const std::string& name, const std::string& type, bool pk, bool notNull,
                      const std::string& extra = "") {
  return "<EMX:Attribute id=\"" + id + "\" name=\"" + name + "\"><EMX:AttributeProps><EMX:Physical_Data_Type>" + type +
         "</EMX:Physical_Data_Type><EMX:Type>" + (pk ? "100" : "0") + "</EMX:Type><EMX:Null_Option_Type>" +
         (notNull ? "1" : "0") + "</EMX:Null_Option_Type>" + extra + "</EMX:AttributeProps></EMX:Attribute>\n";
}

// Makes a column a carried-over one: it names the relationship that brought it and the parent's
// column it came from. Both ids must exist elsewhere in the model for the link to resolve.
std::string fkProps(const std::string& rel, const std::string& parentAttr) {
  return "<EMX:Parent_Relationship_Ref>" + rel + "</EMX:Parent_Relationship_Ref><EMX:Parent_Attribute_Ref>" + parentAttr +
         "</EMX:Parent_Attribute_Ref>";
}

// The name is written twice, as an attribute and as a property. `props` follows it inside the
// properties, `attributes` is a run of whole attribute elements.
std::string entity(const std::string& id, const std::string& name, const std::string& attributes, const std::string& props = "") {
  return "<EMX:Entity id=\"" + id + "\" name=\"" + name + "\"><EMX:EntityProps><EMX:Name>" + name + "</EMX:Name>" + props +
         "</EMX:EntityProps><EMX:Attribute_Groups>\n" + attributes + "</EMX:Attribute_Groups></EMX:Entity>\n";
}

// The relationship names its two entities but no columns; those are linked from the child's side
// through fkProps. For a subtype the symbol's id is made from the relationship's own, so {R1}
// refers to "{S{R1}}" and two subtype relationships get different symbols.
std::string relationship(const std::string& id, const std::string& name, const std::string& parent, const std::string& child,
                         int type, bool subtype = false) {
  return "<EMX:Relationship id=\"" + id + "\" name=\"" + name + "\"><EMX:RelationshipProps><EMX:Parent_Entity_Ref>" + parent +
         "</EMX:Parent_Entity_Ref><EMX:Child_Entity_Ref>" + child + "</EMX:Child_Entity_Ref><EMX:Relationship_Type>" +
         std::to_string(type) + "</EMX:Relationship_Type>" +
         (subtype ? "<EMX:Subtype_Symbol_Ref>{S" + id + "}</EMX:Subtype_Symbol_Ref>" : std::string()) +
         "</EMX:RelationshipProps></EMX:Relationship>\n";
}

// A subject area with its entities at their places: (entity id, left, top).
std::string area(const std::string& id, const std::string& name, const std::vector<std::tuple<std::string, int, int>>& at) {
  // One pass fills both lists, since an entity must be listed as a member of the area and also
  // drawn in its display. The counter numbers the references and keeps the drawing ids apart: the
  // first two in {SA1} are "{D{SA1}0}" and "{D{SA1}1}".
  std::string refs, shapes;
  int i = 0;
  for (const auto& [e, x, y] : at) {
    refs += "<EMX:Referenced_Entities index=\"" + std::to_string(i) + "\">" + e + "</EMX:Referenced_Entities>";
    // The four indexed numbers are left, top, right and bottom. Boxes are 180 by 100, so an entity
    // at (40, 60) is written as 40, 60, 220, 160.
    shapes += "<EMX:Drawing_Object_Entity id=\"{D" + id + std::to_string(i) + "}\"><EMX:Drawing_Object_EntityProps><EMX:DO_Reference_Object>" +
              e + "</EMX:DO_Reference_Object><EMX:DO_Location><EMX:DO_Location index=\"0\">" + std::to_string(x) +
              "</EMX:DO_Location><EMX:DO_Location index=\"1\">" + std::to_string(y) +
              "</EMX:DO_Location><EMX:DO_Location index=\"2\">" + std::to_string(x + 180) +
              "</EMX:DO_Location><EMX:DO_Location index=\"3\">" + std::to_string(y + 100) +
              "</EMX:DO_Location></EMX:DO_Location></EMX:Drawing_Object_EntityProps></EMX:Drawing_Object_Entity>\n";
    ++i;
  }
  return "<EMX:Subject_Area id=\"" + id + "\" name=\"" + escaped(name) + "\"><EMX:Subject_AreaProps><EMX:Referenced_Entities>" + refs +
         "</EMX:Referenced_Entities></EMX:Subject_AreaProps><EMX:Stored_Display_Groups><EMX:Stored_Display id=\"{V" + id +
         "}\" name=\"Display1\"><EMX:Drawing_Object_Entity_Groups>\n" + shapes +
         "</EMX:Drawing_Object_Entity_Groups></EMX:Stored_Display></EMX:Stored_Display_Groups></EMX:Subject_Area>\n";
}

// The relationship and subject area groups are left out altogether when empty, rather than written
// without content, so a reader has to cope with a missing group. The entity group is written in
// either case.
std::string model(const std::string& entities, const std::string& relationships, const std::string& areas) {
  std::string m = "<EMX:Model id=\"{M1}+00000000\" name=\"Shop\"><EMX:ModelProps><EMX:Name>Shop</EMX:Name></EMX:ModelProps>\n";
  m += "<EMX:Entity_Groups>\n" + entities + "</EMX:Entity_Groups>\n";
  if (!relationships.empty()) m += "<EMX:Relationship_Groups>\n" + relationships + "</EMX:Relationship_Groups>\n";
  if (!areas.empty()) m += "<EMX:Subject_Area_Groups>\n" + areas + "</EMX:Subject_Area_Groups>\n";
  return wrap(m + "</EMX:Model>\n");
}

// ORDERS.customer_id is carried over by {R1} from {A11}, so whoever uses these entities must also
// pass a relationship {R1} from {E1} to {E2}.
std::string customerAndOrders() {
  return entity("{E1}", "CUSTOMER",
                attribute("{A11}", "customer_id", "INTEGER", true, true) + attribute("{A12}", "name", "VARCHAR(80)", false, true)) +
         entity("{E2}", "ORDERS",
                attribute("{A21}", "order_id", "INTEGER", true, true) +
                    attribute("{A22}", "customer_id", "INTEGER", false, true, fkProps("{R1}", "{A11}")) +
                    attribute("{A23}", "placed_at", "TIMESTAMP", false, false));
}

// Ids need to be unique only within one fixture, as each is a whole document; {E1} and {A1} come
// back in several of them.
std::vector<Fixture> make() {
  std::vector<Fixture> f;
  f.push_back({"plain", model(customerAndOrders(), relationship("{R1}", "R/1", "{E1}", "{E2}", 7),
                              area("{SA1}", "<Main Subject Area>", {{"{E1}", 40, 60}, {"{E2}", 400, 60}}))});
  // Names that clash exactly (ITEM twice) and by case alone (ITEM and item, the columns id and
  // ID). Only the ids tell them apart.
  f.push_back({"duplicates",
               model(entity("{E1}", "ITEM", attribute("{A1}", "id", "INTEGER", true, true) + attribute("{A2}", "ID", "INTEGER", false, false)) +
                         entity("{E2}", "item", attribute("{A3}", "code", "CHAR(4)", true, true)) +
                         entity("{E3}", "ITEM", attribute("{A4}", "note", "TEXT", false, false)),
                     "", area("{SA1}", "Main", {{"{E1}", 0, 0}, {"{E2}", 200, 0}, {"{E3}", 400, 0}}))});
  // Several odd cases in one model: a carried-over column marked as hidden, a relationship {R2}
  // with no column carried over, a relationship {R3} whose child {E9} does not exist, and an
  // entity TAG that no area shows.
  f.push_back({"hiddenFk",
               model(entity("{E1}", "PARENT", attribute("{A1}", "id", "INTEGER", true, true)) +
                         entity("{E2}", "CHILD",
                                attribute("{A2}", "parent_id", "INTEGER", false, true,
                                          fkProps("{R1}", "{A1}") + "<EMX:Hide_In_Physical_Model>true</EMX:Hide_In_Physical_Model>") +
                                    attribute("{A3}", "id", "INTEGER", true, true) + attribute("{A4}", "note", "VARCHAR(200)", false, false)) +
                         entity("{E3}", "TAG", attribute("{A5}", "label", "VARCHAR(20)", true, true)),
                     relationship("{R1}", "R/1", "{E1}", "{E2}", 7) + relationship("{R2}", "R/2", "{E3}", "{E2}", 4) +
                         relationship("{R3}", "R/3", "{E3}", "{E9}", 7),
                     area("{SA1}", "Main", {{"{E1}", 0, 0}, {"{E2}", 300, 0}}))});
  // PERSON is the parent of both subtypes, and each child's key is the column carried over from
  // {A1}.
  f.push_back({"subtypes",
               model(entity("{E1}", "PERSON", attribute("{A1}", "person_id", "INTEGER", true, true)) +
                         entity("{E2}", "EMPLOYEE",
                                attribute("{A2}", "person_id", "INTEGER", true, true, fkProps("{R1}", "{A1}")) +
                                    attribute("{A3}", "salary", "DECIMAL(12,2)", false, false)) +
                         entity("{E3}", "CLIENT",
                                attribute("{A4}", "person_id", "INTEGER", true, true, fkProps("{R2}", "{A1}"))),
                     relationship("{R1}", "R/1", "{E1}", "{E2}", 2, true) + relationship("{R2}", "R/2", "{E1}", "{E3}", 2, true),
                     area("{SA1}", "Main", {{"{E1}", 300, 0}, {"{E2}", 100, 300}, {"{E3}", 500, 300}}))});
  // User-defined properties in their variants: two on one entity, a value with an escaped
  // ampersand, and a value that is present but empty.
  f.push_back({"udps",
               model(entity("{E1}", "ACCOUNT", attribute("{A1}", "id", "INTEGER", true, true),
                            "<EMX:Definition>Ledger accounts</EMX:Definition><UDP:Entity.Physical.Owner>finance</UDP:Entity.Physical.Owner>"
                            "<UDP:Entity.Physical.Retention>7 years</UDP:Entity.Physical.Retention>") +
                         entity("{E2}", "ENTRY", attribute("{A2}", "id", "INTEGER", true, true),
                                "<UDP:Entity.Physical.Owner>finance &amp; audit</UDP:Entity.Physical.Owner>") +
                         entity("{E3}", "NOTE", attribute("{A3}", "id", "INTEGER", true, true), "<UDP:Entity.Physical.Owner></UDP:Entity.Physical.Owner>"),
                     "", area("{SA1}", "Main", {{"{E1}", 0, 0}, {"{E2}", 200, 0}, {"{E3}", 400, 0}}))});
  // The same content as "plain" with no subject area group, so no entity has a position.
  f.push_back({"noArea", model(customerAndOrders(), relationship("{R1}", "R/1", "{E1}", "{E2}", 7), "")});
  // Every entity is in Main and in one other area at a different position; CUSTOMER, for instance,
  // is at (40, 40) in Main and at (100, 100) in Sales. Positions therefore belong to the pair of
  // area and entity.
  f.push_back({"threeAreas",
               model(customerAndOrders() +
                         entity("{E3}", "ITEM",
                                attribute("{A31}", "order_id", "INTEGER", true, true, fkProps("{R2}", "{A21}")) +
                                    attribute("{A32}", "line_no", "INTEGER", true, true) + attribute("{A33}", "qty", "INTEGER", false, true)) +
                         entity("{E4}", "PERSON", attribute("{A41}", "person_id", "INTEGER", true, true)) +
                         entity("{E5}", "EMPLOYEE", attribute("{A51}", "person_id", "INTEGER", true, true, fkProps("{R3}", "{A41}"))),
                     relationship("{R1}", "R/1", "{E1}", "{E2}", 7) + relationship("{R2}", "R/2", "{E2}", "{E3}", 2) +
                         relationship("{R3}", "R/3", "{E4}", "{E5}", 2, true),
                     area("{SA1}", "Main", {{"{E1}", 40, 40}, {"{E2}", 440, 40}, {"{E3}", 840, 40}, {"{E4}", 40, 400}, {"{E5}", 440, 400}}) +
                         area("{SA2}", "Sales", {{"{E1}", 100, 100}, {"{E2}", 500, 100}, {"{E3}", 500, 400}}) +
                         area("{SA3}", "People", {{"{E4}", 200, 80}, {"{E5}", 200, 380}}))});
  return f;
}

// The reverse of escaped. Going through the text once keeps "&amp;lt;" right: it becomes "&lt;"
// and is not decoded a second time.
std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const auto end = s.find(';', i);
    // A bare ampersand with no semicolon after it is a mistake in the fixture, so it stops the
    // test instead of being passed on.
    if (end == std::string::npos) throw std::invalid_argument("an unclosed entity in a fixture");
    const std::string name = s.substr(i + 1, end - i - 1);
    // Four names are tested and the last case stands for apos, the fifth predefined entity.
    out += name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : name == "quot" ? "\"" : "'";
    i = end;
  }
  return out;
}

// A name is kept if it is listed in full or starts with one of the prefixes. Prefixes are needed
// for names made up by users, such as "UDP:Entity.Physical.Owner", which no fixed list could hold.
bool keptName(const Json& kept, const std::string& name) {
  for (const Json& k : kept["keep"])
    if (k == name) return true;
  for (const Json& p : kept["prefixes"])
    if (name.rfind(p.get<std::string>(), 0) == 0) return true;
  return false;
}

} // namespace

// Built on the first call and kept until the program ends, so the references given out here and by
// xml stay valid.
const std::vector<Fixture>& all() {
  static const std::vector<Fixture> fixtures = make();
  return fixtures;
}

// A misspelt name throws, so a test cannot go on with an empty document.
const std::string& xml(const std::string& name) {
  for (const Fixture& f : all())
    if (f.name == name) return f.xml;
  throw std::invalid_argument("no ERwin fixture " + name);
}

namespace {

// Properties a saved model carries on each attribute beside those the reader takes: its file
// is mostly these (about 600 bytes an attribute).
std::string skippedProps(const std::string& id, int order, const std::string& owner, const std::string& type) {
  // Gives the benchmark something to skip. The values follow from the arguments and the times are
  // fixed, so the same call to large gives the same text.
  const std::string n = std::to_string(order);
  return "<EMX:Long_Id>" + id + "+00000000</EMX:Long_Id><EMX:Logical_Data_Type>" + type +
         "</EMX:Logical_Data_Type><EMX:Order>" + n + "</EMX:Order><EMX:Physical_Order>" + n +
         "</EMX:Physical_Order><EMX:Created_Time>1700000000</EMX:Created_Time><EMX:Modified_Time>1700000000</EMX:Modified_Time>"
         "<EMX:Owner_Path>Shop." + owner + "</EMX:Owner_Path><EMX:Is_Logical_Only>false</EMX:Is_Logical_Only>"
         "<EMX:Attribute_Internal_Properties><EMX:Attribute_Internal_Properties index=\"0\">Domain_Parent</EMX:Attribute_Internal_Properties>"
         "<EMX:Attribute_Internal_Properties index=\"1\">Physical_Data_Type_Inherited</EMX:Attribute_Internal_Properties>"
         "</EMX:Attribute_Internal_Properties>";
}

} // namespace

// Tables form a chain: {R5} joins table 4 to table 5, and column 1 of table 5 is the parent_id
// that refers to {A4_0}, the key of table 4. Table 0 has no parent, so it gets neither. Nothing is
// random, so sizes and timings can be compared between runs.
std::string large(int entities, int attributes, int areas, int lines) {
  std::string es, rs, as;
  for (int e = 0; e < entities; ++e) {
    std::string attrs;
    const std::string table = "TABLE_" + std::to_string(e);
    for (int a = 0; a < attributes; ++a) {
      const std::string id = "{A" + std::to_string(e) + "_" + std::to_string(a) + "}";
      const std::string type = a <= 1 ? "INTEGER" : "VARCHAR(120)";
      const std::string skipped = skippedProps(id, a, table, type);
      // Carrying a column over takes a second column, so with fewer than two attributes the tables
      // are still related but have no parent_id.
      if (a == 1 && e > 0)
        attrs += attribute(id, "parent_id", type, false, true,
                           fkProps("{R" + std::to_string(e) + "}", "{A" + std::to_string(e - 1) + "_0}") + skipped);
      else
        attrs += attribute(id, a == 0 ? "id" : "column_" + std::to_string(a), a == 0 ? "INTEGER" : "VARCHAR(120)", a == 0, a == 0,
                           "<EMX:Definition>Column " + std::to_string(a) + " of table " + std::to_string(e) + ", kept as written.</EMX:Definition>" +
                               skipped);
    }
    es += entity("{E" + std::to_string(e) + "}", table, attrs);
    if (e > 0)
      rs += relationship("{R" + std::to_string(e) + "}", "R/" + std::to_string(e), "{E" + std::to_string(e - 1) + "}", "{E" + std::to_string(e) + "}", 7);
  }
  // The bound keeps the child inside the model: with 5 tables at most 3 lines are made, 0 to 2, 1
  // to 3 and 2 to 4. Their ids start with L so that they cannot meet those of the chain.
  for (int k = 0; k < lines && k + 2 < entities; ++k)
    rs += relationship("{L" + std::to_string(k) + "}", "L/" + std::to_string(k), "{E" + std::to_string(k) + "}",
                       "{E" + std::to_string(k + 2) + "}", 7);
  for (int a = 0; a < areas; ++a) {
    std::vector<std::tuple<std::string, int, int>> at;
    // Tables are dealt out in turn: with 3 areas the second gets tables 1, 4, 7 and so on. The
    // position comes from the table's number on a grid 20 wide, so table 43 is at (780, 440), and
    // steps of 260 by 220 leave gaps between boxes of 180 by 100.
    for (int e = a; e < entities; e += areas) at.emplace_back("{E" + std::to_string(e) + "}", (e % 20) * 260, (e / 20) * 220);
    as += area("{SA" + std::to_string(a) + "}", "Area " + std::to_string(a + 1), at);
  }
  return model(es, rs, as);
}

// Goes from one "<" to the next, with a stack of the elements still open. A name outside `kept`
// drops the element and everything under it, while the outermost element is kept whatever its
// name. Without any element the result is null.
Json compactTree(const std::string& xml, const Json& kept) {
  std::set<std::string> attributes;
  for (const Json& a : kept["attributes"]) attributes.insert(a.get<std::string>());
  Json root;
  // The pointers lead into the tree under construction. They stay good because an array of
  // children grows only when the child before has been closed and taken off the stack, so no open
  // element is moved.
  std::vector<Json*> stack; // null: a skipped element
  std::size_t i = 0;
  while (i < xml.size()) {
    const auto open = xml.find('<', i);
    if (open == std::string::npos) break;
    // Text belongs to the innermost open element and is dropped if that one is skipped. Runs of
    // nothing but white space are the line breaks between elements and make no "t".
    if (!stack.empty() && stack.back() && open > i) {
      const std::string t = unescaped(xml.substr(i, open - i));
      if (t.find_first_not_of(" \t\r\n") != std::string::npos) (*stack.back())["t"] = t;
    }
    // Tested before the search for ">", since a comment may hold that character itself.
    if (xml.compare(open, 4, "<!--") == 0) {
      i = xml.find("-->", open) + 3;
      continue;
    }
    const auto close = xml.find('>', open);
    if (xml[open + 1] == '?') {
      i = close + 1;
      continue;
    }
    if (xml[open + 1] == '/') {
      // Kept and skipped elements both put an entry on the stack, so each end tag takes off
      // exactly one.
      stack.pop_back();
      i = close + 1;
      continue;
    }
    const bool empty = xml[close - 1] == '/';
    const std::string inside = xml.substr(open + 1, close - open - 1 - (empty ? 1 : 0));
    const auto space = inside.find_first_of(" \t\r\n");
    const std::string name = inside.substr(0, space);
    Json* parent = stack.empty() ? nullptr : stack.back();
    Json* node = nullptr;
    // A skipped parent is a null on a stack that is not empty, so its children fail this test even
    // when their own names are kept.
    if (stack.empty() || (parent && keptName(kept, name))) {
      Json made = {{"n", name}};
      // Reads name="value" pairs. The value starts two characters after the equals sign, past the
      // opening quote, and the next round starts after the closing quote. White space at the end
      // holds no equals sign and ends the loop.
      for (std::size_t k = space; k != std::string::npos && k < inside.size();) {
        const auto eq = inside.find('=', k);
        if (eq == std::string::npos) break;
        const std::string key = inside.substr(inside.find_first_not_of(" \t\r\n", k), eq - inside.find_first_not_of(" \t\r\n", k));
        const auto end = inside.find('"', eq + 2);
        if (attributes.count(key)) made["a"][key] = unescaped(inside.substr(eq + 2, end - eq - 2));
        k = end + 1;
      }
      if (!parent) {
        root = std::move(made);
        node = &root;
      } else {
        (*parent)["c"].push_back(std::move(made));
        // The address is taken after the move into the array, as `made` itself ends with this
        // block.
        node = &(*parent)["c"].back();
      }
    }
    // A self-closing element has no end tag to take it off again, so it must not go on the stack.
    if (!empty) stack.push_back(node);
    i = close + 1;
  }
  return root;
}

} // namespace kestrova::erwinfixtures
