/*
 * Turns the model's records into plain SQL values, taking names, types and flags as stored and
 * putting a fallback where a field is missing or of the wrong kind. readSchema builds an
 * ElementTree, which fixes the order of owners and siblings, and walks it once, reading the
 * tables, views and sequences in scope. Relationships are held back until that walk ends, because
 * they are resolved against the finished tables. The tree and Fields only borrow from the model's
 * records, so the model must stay alive and unchanged while they are in use; the returned schema
 * owns copies of its text.
 */
#include "SqlSchema.h"

#include "CoreError.h"
#include "ElementText.h"
#include "Kinds.h"
#include "Words.h"

#include <algorithm>
#include <map>

namespace kestrova {
namespace {

using browse::textRef;

// The fields the reader uses, found in one walk over a record's fields: a search for each field
// costs several string comparisons, and a large project has tens of thousands of records.
struct Fields {
  // Pointers into the record, not copies: they are valid only as long as the record is, and null
  // means the field is absent.
  const Json *id = nullptr, *type = nullptr, *name = nullptr, *doc = nullptr, *dataType = nullptr, *length = nullptr,
             *scale = nullptr, *pk = nullptr, *nullable = nullptr, *defaultValue = nullptr, *parent = nullptr,
             *ord = nullptr, *unsignedNumber = nullptr, *values = nullptr, *multiple = nullptr,
             *onUpdate = nullptr, *charset = nullptr, *collation = nullptr, *binary = nullptr;

  // A record that is not an object leaves every pointer null, so the readers below all give their
  // fallbacks.
  explicit Fields(const Json& record) {
    if (!record.is_object()) return;
    for (const auto& [key, value] : record.get_ref<const Json::object_t&>()) {
      const std::string_view k = key;
      if (k == "id") id = &value;
      else if (k == "type") type = &value;
      else if (k == "name") name = &value;
      else if (k == "doc") doc = &value;
      else if (k == "dataType") dataType = &value;
      else if (k == "length") length = &value;
      else if (k == "scale") scale = &value;
      else if (k == "pk") pk = &value;
      else if (k == "nullable") nullable = &value;
      else if (k == "default") defaultValue = &value;
      else if (k == "parent") parent = &value;
      else if (k == "ord") ord = &value;
      else if (k == "unsigned") unsignedNumber = &value;
      else if (k == "values") values = &value;
      else if (k == "multiple") multiple = &value;
      else if (k == "onUpdate") onUpdate = &value;
      else if (k == "charset") charset = &value;
      else if (k == "collation") collation = &value;
      else if (k == "binary") binary = &value;
    }
  }

  // Returns a reference in every case, to one shared empty string when the field is absent or not
  // text, so callers may bind to it without a copy.
  static const std::string& text(const Json* value) {
    static const std::string none;
    return value && value->is_string() ? value->get_ref<const std::string&>() : none;
  }
  // A fraction is cut toward zero, so a length stored as 10.7 reads as 10. Text such as "10" is
  // not converted and counts as no value.
  static std::optional<long long> integer(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<long long>();
    if (value->is_number_float()) return static_cast<long long>(value->get<double>());
    return std::nullopt;
  }
  static double number(const Json* value) { return value && value->is_number() ? value->get<double>() : 0; }
  static bool flag(const Json* value, bool fallback) { return value && value->is_boolean() ? value->get<bool>() : fallback; }
};

std::optional<long long> integer(const Json& record, const char* field) {
  const auto it = record.find(field);
  return Fields::integer(it == record.end() ? nullptr : &*it);
}

// A name the database can be given: a blank name becomes one made of the element's id.
std::string nameOf(const Fields& f) {
  // The test looks for one character that is not blank, but the name is returned untrimmed. An
  // element "t1" named "  " becomes "unnamed_t1", while " a " stays as it is.
  const std::string& name = Fields::text(f.name);
  if (name.find_first_not_of(" \t\r\n") != std::string::npos) return name;
  return "unnamed_" + Fields::text(f.id);
}
std::string nameOf(const Json& record) { return nameOf(Fields(record)); }

SqlColumn readColumn(const Fields& f) {
  SqlColumn col;
  col.id = Fields::text(f.id);
  col.name = nameOf(f);
  col.doc = Fields::text(f.doc);
  if (const auto type = Fields::integer(f.dataType)) col.type = static_cast<int>(*type);
  col.length = Fields::integer(f.length);
  col.scale = Fields::integer(f.scale);
  col.pk = Fields::flag(f.pk, false);
  // A key column is NOT NULL whatever its record says; other columns allow NULL unless the record
  // says false.
  col.nullable = !col.pk && Fields::flag(f.nullable, true);
  col.unsignedNumber = Fields::flag(f.unsignedNumber, false);
  if (f.values && f.values->is_array())
    for (const Json& v : *f.values)
      if (v.is_string()) col.values.push_back(v.get<std::string>());
  // The flag has a meaning only over a list of values, so it is dropped when no text value was
  // read.
  col.multiple = !col.values.empty() && Fields::flag(f.multiple, false);
  col.onUpdate = Fields::text(f.onUpdate);
  col.charset = Fields::text(f.charset);
  col.collation = Fields::text(f.collation);
  col.binary = Fields::flag(f.binary, false);
  // An empty default counts as no default, so defaultValue never holds an empty string.
  if (f.defaultValue && f.defaultValue->is_string() && !f.defaultValue->get_ref<const std::string&>().empty())
    col.defaultValue = f.defaultValue->get<std::string>();
  return col;
}

// `t` must be the Fields of `record`. Children are taken in tree order, which becomes the order of
// the columns, indexes and checks.
SqlTable readTable(const ElementTree& tree, const Json& record, const Fields& t) {
  SqlTable table;
  table.id = Fields::text(t.id);
  table.name = nameOf(t);
  table.doc = Fields::text(t.doc);
  table.dialect = textRef(record, "dialect");
  table.charset = Fields::text(t.charset);
  table.collation = Fields::text(t.collation);
  const auto& children = tree.children(table.id);
  std::map<std::string, std::string> columnNames;
  std::vector<const Json*> indexes;
  for (const Json* c : children) {
    const Fields f(*c);
    const std::string& type = Fields::text(f.type);
    if (type == kind::Column) {
      table.columns.push_back(readColumn(f));
      columnNames[table.columns.back().id] = table.columns.back().name;
    } else if (type == "DBIndex") {
      indexes.push_back(c);
    } else if (type == "DBConstraint") {
      table.checks.push_back({Fields::text(f.id), Fields::text(f.name), textRef(*c, "expression")});
    }
  }
  // Indexes wait for this second pass because they name columns by id, and an index may stand
  // before its columns among the children. Here columnNames is complete.
  for (const Json* c : indexes) {
    SqlIndex index;
    index.id = textRef(*c, "id");
    index.name = textRef(*c, "name");
    index.kind = textRef(*c, "kind");
    // An absent or unknown kind falls back to a plain index, so the kind is one of three words
    // from here on.
    if (index.kind != "unique" && index.kind != "constraint") index.kind = "index";
    for (const Json& col : c->value("columns", Json::array())) {
      if (!col.is_string()) continue;
      const auto name = columnNames.find(col.get<std::string>());
      // Ids that are not columns of this table are skipped, and the rest keep their order.
      if (name != columnNames.end()) index.columns.push_back(name->second);
    }
    // An index left with no columns is dropped whole, since there is nothing to index.
    if (!index.columns.empty()) table.indexes.push_back(std::move(index));
  }
  return table;
}

// Upper-cases ASCII letters only, independent of the locale: "set null" becomes "SET NULL". An
// absent action stays empty.
std::string action(const Json& fk, const char* field) {
  std::string a = textRef(fk, field);
  for (char& c : a)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return a;
}

} // namespace

// The pointers lead into `columns`, so adding or removing columns, or destroying the table, can
// leave them dangling. The order is that of the columns, and the result is empty for a table
// without a key.
std::vector<const SqlColumn*> SqlTable::keyColumns() const {
  std::vector<const SqlColumn*> out;
  for (const SqlColumn& c : columns)
    if (c.pk) out.push_back(&c);
  return out;
}

const SqlTable* SqlSchema::table(const std::string& id) const {
  for (const SqlTable& t : tables)
    if (t.id == id) return &t;
  return nullptr;
}

SqlScope SqlScope::diagram(const Model& model, const std::string& diagramId) {
  if (!model.diagrams.has(diagramId)) throw CoreError(L("다이어그램을 찾을 수 없습니다: {0}", {diagramId}));
  std::set<std::string> ids;
  // An element with several shapes on the diagram is counted once, because the ids form a set.
  for (const std::string& shapeId : model.shapes.with("diagram", diagramId))
    if (const Json* shape = model.shapes.find(shapeId)) ids.insert(textRef(*shape, "element"));
  return only(std::move(ids));
}

ElementTree::ElementTree(const Model& model) {
  struct Keyed {
    double ord;
    const Json* e;
    const std::string* id;
  };
  // The keys are views of the children's own "parent" texts, and children_ takes them over, so the
  // tree must not outlive the model's records.
  std::unordered_map<std::string_view, std::vector<Keyed>> keyed;
  std::vector<Keyed> roots;
  // Rows come in id order, which the stable sort keeps among equal "ord"s.
  for (const auto& [id, e] : model.elements.rows()) {
    const Fields f(e);
    const std::string& parent = Fields::text(f.parent);
    // An element without a numeric "ord" sorts as 0.
    const Keyed k{Fields::number(f.ord), &e, &Fields::text(f.id)};
    if (parent.empty()) roots.push_back(k);
    else keyed[parent].push_back(k);
  }
  // Children of a parent that does not exist stand at the top.
  for (auto it = keyed.begin(); it != keyed.end();) {
    if (model.elements.has(std::string(it->first))) {
      ++it;
      continue;
    }
    // Appending these breaks the id order the rows came in, which is why the roots are sorted
    // below with the id as tie-breaker, while the other lists need only "ord".
    roots.insert(roots.end(), it->second.begin(), it->second.end());
    it = keyed.erase(it);
  }
  auto sorted = [](std::vector<Keyed>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) { return a.ord < b.ord; });
    std::vector<const Json*> out;
    out.reserve(list.size());
    for (const Keyed& k : list) out.push_back(k.e);
    return out;
  };
  std::stable_sort(roots.begin(), roots.end(), [](const Keyed& a, const Keyed& b) {
    return a.ord < b.ord || (a.ord == b.ord && *a.id < *b.id);
  });
  // children_ must be filled before the walk below, which looks up each element's children in it.
  for (auto& [parent, list] : keyed) children_.emplace(parent, sorted(list));
  const std::vector<const Json*> top = sorted(roots);
  // Each element has one owner, so a walk from the top meets every element at most once; elements
  // whose owners form a loop are never reached.
  order_.reserve(model.elements.size());
  // The stack is filled in reverse so that the first sibling is popped first. With roots A, B and
  // A owning A1, A2, it holds B, A; popping A pushes A2, A1, and the order comes out as A, A1, A2,
  // B.
  std::vector<const Json*> stack(top.rbegin(), top.rend());
  while (!stack.empty()) {
    const Json* e = stack.back();
    stack.pop_back();
    order_.push_back(e);
    const auto& kids = children(textRef(*e, "id"));
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// An id without children gives a shared empty list, so the result can be iterated without a check.
const std::vector<const Json*>& ElementTree::children(const std::string& id) const {
  static const std::vector<const Json*> none;
  const auto it = children_.find(id);
  return it == children_.end() ? none : it->second;
}

// Returned by value because the tree ends with this statement; the pointers in the copy lead to
// the model's records and stay good with them.
std::vector<const Json*> elementsInTreeOrder(const Model& model) { return ElementTree(model).inOrder(); }

SqlSchema readSchema(const Model& model, const SqlScope& scope) {
  SqlSchema schema;
  std::vector<const Json*> foreignKeys;
  const ElementTree tree(model);
  for (const Json* e : tree.inOrder()) {
    const Fields f(*e);
    const std::string& type = Fields::text(f.type);
    const std::string& id = Fields::text(f.id);
    // Set aside before the scope test: a relationship is taken by its child table's scope, not by
    // its own id.
    if (type == kind::ForeignKey) {
      foreignKeys.push_back(e);
      continue;
    }
    if (!scope.covers(id)) continue;
    if (type == kind::Table) {
      schema.tables.push_back(readTable(tree, *e, f));
    } else if (type == kind::View) {
      schema.views.push_back({id, nameOf(*e), textRef(*e, "query"), textRef(*e, "doc")});
    } else if (type == "DBSequence") {
      SqlSequence s{id, nameOf(*e), integer(*e, "start"), integer(*e, "increment"), integer(*e, "minValue"),
                    integer(*e, "maxValue"), integer(*e, "cache")};
      // Only 0, 1 and 2 are accepted; an absent or other value, such as 3, becomes 0, not given.
      const auto choice = [&](const char* field) {
        const auto v = integer(*e, field);
        return v && *v >= 0 && *v <= 2 ? static_cast<int>(*v) : 0;
      };
      s.cycle = choice("cycle");
      s.order = choice("order");
      schema.sequences.push_back(std::move(s));
    }
  }
  // The tables by id, for the relationships: the first of equal ids, as SqlSchema::table finds.
  std::unordered_map<std::string_view, const SqlTable*> tables;
  // Both the keys and the pointers refer into schema.tables, so no table may be added to it from
  // here on.
  for (const SqlTable& t : schema.tables) tables.emplace(t.id, &t);
  for (const Json* e : foreignKeys) {
    SqlForeignKey fk;
    fk.id = textRef(*e, "id");
    fk.name = textRef(*e, "name");
    fk.child = textRef(*e, "to");
    fk.parent = textRef(*e, "from");
    const auto childAt = tables.find(fk.child);
    const SqlTable* child = childAt == tables.end() ? nullptr : childAt->second;
    // The child must be a table in scope, but the parent is looked up in the whole model, so a
    // relationship may refer to a table that the schema leaves out.
    const Json* parent = model.elements.find(fk.parent);
    if (!child || !parent || textRef(*parent, "type") != kind::Table) continue;
    fk.childName = child->name;
    fk.parentName = nameOf(*parent);
    // The pairs follow the referenced key's column order, whatever order the mapping was stored in:
    // the database matches the referenced columns against its key in that order.
    std::map<std::string, size_t> keyPosition;
    // Numbers the parent's key columns 0, 1, 2 in tree order.
    for (const Json* c : tree.children(fk.parent))
      if (textRef(*c, "type") == kind::Column && flag(*c, "pk")) keyPosition.emplace(textRef(*c, "id"), keyPosition.size());
    std::vector<std::pair<size_t, std::pair<std::string, std::string>>> pairs;
    for (const Json& pair : e->value("mapping", Json::array())) {
      if (!pair.is_object()) continue;
      const Json* pc = model.elements.find(pair.value("parentColumn", std::string()));
      const Json* cc = model.elements.find(pair.value("childColumn", std::string()));
      // A pair counts only if both columns exist and belong to the two tables of this
      // relationship.
      if (!pc || !cc || textRef(*pc, "parent") != fk.parent || textRef(*cc, "parent") != fk.child) continue;
      const auto at = keyPosition.find(textRef(*pc, "id"));
      // A parent column outside the key gets the position after the last key column. With key a,
      // b, the stored pairs c-z, b-y, a-x get 2, 1, 0 and come out as a-x, b-y, c-z. Without a key
      // all get 0, and the stable sort keeps the stored order.
      pairs.push_back({at == keyPosition.end() ? keyPosition.size() : at->second, {nameOf(*pc), nameOf(*cc)}});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, names] : pairs) {
      fk.parentColumns.push_back(names.first);
      fk.childColumns.push_back(names.second);
    }
    // With no usable pair there are no columns to write a constraint on, so the relationship is
    // left out.
    if (fk.childColumns.empty()) continue;
    fk.onDelete = action(*e, "onDelete");
    fk.onUpdate = action(*e, "onUpdate");
    const std::string& many = textRef(*e, "toMultiplicity");
    fk.single = many == "1" || many == "0..1";
    schema.foreignKeys.push_back(std::move(fk));
  }
  return schema;
}

} // namespace kestrova
