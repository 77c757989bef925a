// The property lists of the inspector: what a modeller checks first for each kind, with links to
// the elements and shapes that a value names.
#include "Inspect.h"

#include "DataTypes.h"
#include "ElementText.h"
#include "Kinds.h"
#include "SearchText.h"
#include "Words.h"

#include <map>

namespace kestrova::browse {
namespace {

// Collects properties in the order of the calls, which is the order shown, so moving a call in the
// functions below moves its row. It holds a reference to the model and must not outlive it. Call
// take() last, since it moves the list out.
class Props {
public:
  explicit Props(const Model& model) : model_(model) {}

  void add(const std::string& key, const std::string& text) { list_.push_back({{"key", key}, {"text", text}}); }
  // Only when the value is there: optional fields are left out rather than shown empty.
  void addIf(const std::string& key, const std::string& text) {
    if (!text.empty()) add(key, text);
  }
  void link(const std::string& key, const std::string& text, const std::string& id) {
    list_.push_back({{"key", key}, {"text", text}, {"node", id}});
  }
  // A link to the element named by `id`, shown by its name; a dangling id is shown as "(없음)".
  void node(const std::string& key, const std::string& id, const std::string& suffix = {}) {
    const Json* e = model_.elements.find(id);
    if (!e) return add(key, L("(없음)"));
    link(key, elementName(model_, *e) + suffix, id);
  }
  void shape(const std::string& key, const std::string& text, const std::string& shapeId) {
    list_.push_back({{"key", key}, {"text", text}, {"shape", shapeId}});
  }
  Json take() { return std::move(list_); }

private:
  const Model& model_;
  Json list_ = Json::array();
};

// A field of a kind the core does not describe, shown as it is stored.
std::string rawText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return yesNo(value.get<bool>());
  if (value.is_number()) return numberText(value.get<double>());
  // Arrays and objects are written out as JSON text and shortened, so that a large nested value
  // cannot flood the list.
  return clipLine(value.dump(), 200);
}

// Shows whatever the caller has not handled: `shown` names the fields to leave out, and nulls are
// skipped. Fields come in the key order of the JSON object, not in a chosen one.
void rawFields(Props& props, const Model& model, const Json& record, const std::set<std::string>& shown) {
  for (const auto& [field, value] : record.items()) {
    if (shown.count(field) || value.is_null()) continue;
    // With no description of the field to go by, a string equal to an existing element's id is
    // taken as a reference and becomes a link.
    if (value.is_string() && model.elements.has(value.get<std::string>()))
      props.node(field, value.get<std::string>());
    else
      props.add(field, rawText(value));
  }
}

// Direct children of one type, in the order orderedRecords gives. An element that is its own
// parent is not counted as its child.
std::vector<const Json*> childrenOf(const Model& model, const std::string& id, const char* type) {
  std::vector<const Json*> out;
  for (const Json* c : orderedRecords(model.elements, model.elements.with("parent", id)))
    if (text(*c, "type") == type && text(*c, "id") != id) out.push_back(c);
  return out;
}

void containerProps(Props& props, const Model& model, const Json& e) {
  const std::string id = text(e, "id");
  props.add(L("다이어그램"), std::to_string(model.diagrams.with("parent", id).size()));
  // The rank sorts first; the type name in the key keeps two kinds of equal rank from being
  // counted together.
  std::map<std::pair<int, std::string>, size_t> kinds; // in the order of the tree's folders
  for (const std::string& childId : model.elements.with("parent", id)) {
    if (childId == id) continue;
    const std::string type = text(*model.elements.find(childId), "type");
    ++kinds[{kindRank(type), type}];
  }
  for (const auto& [kindKey, count] : kinds) props.add(kindName(kindKey.second), std::to_string(count));
}

void tableProps(Props& props, const Model& model, const Json& e) {
  const std::string id = text(e, "id");
  const auto columns = childrenOf(model, id, kind::Column);
  props.add(L("컬럼"), std::to_string(columns.size()));
  std::string keys;
  // Joins the key columns in column order, such as "order_id, line_no".
  for (const Json* c : columns)
    if (flag(*c, "pk")) keys += (keys.empty() ? "" : ", ") + text(*c, "name");
  props.add(L("기본 키"), keys.empty() ? L("없음") : keys);
  for (const Json* fk : relationshipsOf(model, id)) {
    const std::string suffix = " · " + elementName(model, *fk);
    // The relationship runs from parent to child, so being its `to` end makes this table the
    // child. The two tests are not exclusive: a table that refers to itself gets both rows.
    if (text(*fk, "to") == id) props.node(L("부모 테이블"), text(*fk, "from"), suffix);
    if (text(*fk, "from") == id) props.node(L("자식 테이블"), text(*fk, "to"), suffix);
  }
}

std::string columnPath(const Model& model, const std::string& columnId) {
  const Json* column = model.elements.find(columnId);
  if (!column) return L("(없음)");
  const Json* table = model.elements.find(text(*column, "parent"));
  // Gives "orders.id", or just "id" when the column's table cannot be found.
  return (table ? elementName(model, *table) + "." : "") + elementName(model, *column);
}

void columnProps(Props& props, const Model& model, const Json& e) {
  const std::string id = text(e, "id");
  const std::string table = text(e, "parent");
  props.node(L("테이블"), table);
  const std::string sqlType = columnType(e);
  const auto code = e.find("dataType");
  // The description is looked up only for a numeric code. Without one, or when the lookup gives
  // nothing, the SQL type stands alone.
  const DataType* type = code != e.end() && code->is_number() ? dataType(code->get<int>()) : nullptr;
  props.add(L("데이터 타입"), sqlType.empty() ? L("없음") : type ? sqlType + " · " + L(type->description) : sqlType);
  props.add(L("기본 키"), yesNo(flag(e, "pk")));
  // A column that does not say otherwise counts as nullable.
  props.add(L("널 허용"), yesNo(flag(e, "nullable", true)));
  // The table's relationships cover both directions: this column may be the child side that refers
  // to another column, or the parent side that others refer to.
  for (const Json* fk : relationshipsOf(model, table)) {
    for (const Json& pair : fk->value("mapping", Json::array())) {
      // Iterating a JSON value that is neither array nor object yields the value itself, so stray
      // entries are passed over before their fields are read.
      if (!pair.is_object()) continue;
      const std::string parentColumn = text(pair, "parentColumn"), childColumn = text(pair, "childColumn");
      // A pair whose other column no longer exists gives no row here, while foreignKeyProps still
      // shows such a pair with a placeholder.
      if (childColumn == id && model.elements.has(parentColumn))
        props.link(L("참조 컬럼"), columnPath(model, parentColumn), parentColumn);
      // The extra test keeps a column mapped to itself from being listed in both directions.
      if (parentColumn == id && childColumn != id && model.elements.has(childColumn))
        props.link(L("참조하는 컬럼"), columnPath(model, childColumn), childColumn);
    }
  }
}

void foreignKeyProps(Props& props, const Model& model, const Json& e) {
  props.node(L("부모 테이블"), text(e, "from"));
  props.node(L("자식 테이블"), text(e, "to"));
  props.add(L("식별 관계"), yesNo(flag(e, "identifying")));
  const std::string from = text(e, "fromMultiplicity"), to = text(e, "toMultiplicity");
  // One known side is enough for a row, with "?" for the other: "1 : ?". With neither known, the
  // row is left out.
  if (!from.empty() || !to.empty())
    props.add(L("카디널리티"), (from.empty() ? "?" : from) + " : " + (to.empty() ? "?" : to));
  props.addIf(L("부모 쪽 동사구"), text(e, "fromPhrase"));
  props.addIf(L("자식 쪽 동사구"), text(e, "toPhrase"));
  for (const Json& pair : e.value("mapping", Json::array())) {
    if (!pair.is_object()) continue;
    const Json* parent = model.elements.find(text(pair, "parentColumn"));
    const Json* child = model.elements.find(text(pair, "childColumn"));
    const std::string shown = (parent ? elementName(model, *parent) : L("(없음)")) + " → " +
                              (child ? elementName(model, *child) : L("(없음)"));
    // The row links to the child column, so without that column it is plain text, even when the
    // parent column exists.
    if (child)
      props.link(L("컬럼 매핑"), shown, text(pair, "childColumn"));
    else
      props.add(L("컬럼 매핑"), shown);
  }
  props.addIf("ON DELETE", text(e, "onDelete"));
  props.addIf("ON UPDATE", text(e, "onUpdate"));
  // Shown only when set, unlike the identifying flag above, which always gets a yes or no.
  if (flag(e, "subtype")) props.add(L("서브타입"), yesNo(true));
  // Values other than 1 and 2 give no row.
  const double level = number(e, "dataModel");
  if (level == 1 || level == 2) props.add(L("모델 수준"), level == 1 ? L("논리") : L("물리"));
}

// Operations and attributes keep their type in different fields; `operation` picks which one is
// read and how it is labelled.
void memberProps(Props& props, const Json& e, bool operation) {
  if (operation)
    props.addIf(L("반환 타입"), text(e, "returnType"));
  else
    props.addIf(L("타입"), text(e, "dataType"));
  props.addIf(L("가시성"), text(e, "visibility"));
}

// Both ends always get a row, even when the element is gone; the remaining fields appear only when
// filled.
void relationProps(Props& props, const Json& e) {
  props.node(L("시작"), text(e, "from"));
  props.node(L("끝"), text(e, "to"));
  props.addIf(L("시작 다중성"), text(e, "fromMultiplicity"));
  props.addIf(L("끝 다중성"), text(e, "toMultiplicity"));
  props.addIf(L("기술"), text(e, "technology"));
  props.addIf(L("설명"), text(e, "description"));
}

// C4Relationship is left out on purpose: it has two ends and is handled by relationProps.
bool isC4Element(const std::string& type) {
  return type == kind::C4Person || type == kind::C4System || type == kind::C4Container || type == kind::C4Component;
}

} // namespace

// Picks the property list by the element's type. Kinds with a branch show only the fields chosen
// there, so a new field on such a kind stays invisible until it is added; kinds without one fall
// through to rawFields, which shows nearly everything stored.
Json elementProps(const Model& model, const Json& e) {
  Props props(model);
  const std::string type = text(e, "type");
  if (isContainerKind(type)) {
    containerProps(props, model, e);
  } else if (type == kind::Table) {
    tableProps(props, model, e);
  } else if (type == kind::Column) {
    columnProps(props, model, e);
  } else if (type == kind::View) {
    props.add(L("쿼리"), text(e, "query"));
  } else if (type == kind::ForeignKey) {
    foreignKeyProps(props, model, e);
  } else if (type == kind::Note) {
    props.add(L("내용"), text(e, "text"));
  } else if (type == kind::Class || type == "Interface") {
    // Members are counted by type, so children of other kinds enter neither number.
    props.add(L("속성"), std::to_string(childrenOf(model, text(e, "id"), kind::Attribute).size()));
    props.add(L("오퍼레이션"), std::to_string(childrenOf(model, text(e, "id"), kind::Operation).size()));
    props.addIf(L("스테레오타입"), text(e, "stereotype"));
  } else if (type == kind::Attribute || type == kind::Operation) {
    props.node(L("소속"), text(e, "parent"));
    memberProps(props, e, type == kind::Operation);
  } else if (type == kind::Association || type == kind::Generalization || type == kind::C4Relationship) {
    relationProps(props, e);
  } else if (isC4Element(type)) {
    props.addIf(L("설명"), text(e, "description"));
    props.addIf(L("기술"), text(e, "technology"));
  } else {
    // Leaves out the fields that elementRecord already reports, along with the parent and the sort
    // order.
    rawFields(props, model, e, {"id", "type", "parent", "name", "ord", "doc", "author", "modified"});
  }
  return props.take();
}

// Lists the known fields first in a fixed order, then lets rawFields add the rest. A field given
// its own row here must also join the exclusion list at the end, or it appears twice.
Json shapeProps(const Model& model, const Json& shape) {
  Props props(model);
  if (const Json* diagram = model.diagrams.find(text(shape, "diagram")))
    props.add(L("다이어그램"), text(*diagram, "name"));
  const std::string element = text(shape, "element");
  if (!element.empty()) props.node(L("요소"), element);
  // A position needs both coordinates; with only one stored there is no row. The size below works
  // the same way.
  if (shape.contains("x") && shape.contains("y"))
    props.add(L("위치"), numberText(number(shape, "x")) + ", " + numberText(number(shape, "y")));
  if (shape.contains("w") && shape.contains("h"))
    props.add(L("크기"), numberText(number(shape, "w")) + " × " + numberText(number(shape, "h")));
  // The ends of a connector name other shapes, not elements, so the row links to the shape. Its
  // text is the name of the element behind it, or the shape's id when there is none.
  for (const char* end : {"from", "to"}) {
    const Json* other = model.shapes.find(text(shape, end));
    if (!other) continue;
    const Json* shown = model.elements.find(text(*other, "element"));
    props.shape(std::string(end) == "from" ? L("시작 도형") : L("끝 도형"),
                shown ? elementName(model, *shown) : text(*other, "id"), text(*other, "id"));
  }
  if (shape.contains("points") && shape["points"].is_array()) {
    const size_t points = shape["points"].size();
    // The first and last points are the line's ends, so 5 points mean 3 bends. The test also keeps
    // the unsigned subtraction from wrapping when there are fewer than 2.
    props.add(L("꺾임점"), std::to_string(points > 2 ? points - 2 : 0));
  }
  const auto caption = shape.find("caption");
  // Checks for exactly two numbers before reading them; a caption of any other form gives no row,
  // since rawFields skips it too.
  if (caption != shape.end() && caption->is_array() && caption->size() == 2 && (*caption)[0].is_number() &&
      (*caption)[1].is_number())
    props.add(L("캡션 위치"), numberText((*caption)[0].get<double>()) + ", " + numberText((*caption)[1].get<double>()));
  if (shape.contains("ord")) props.add(L("쌓임 순서"), numberText(number(shape, "ord")));
  // "type" is skipped because shapeRecord returns it as shapeType.
  rawFields(props, model, shape,
            {"id", "diagram", "element", "x", "y", "w", "h", "from", "to", "points", "caption", "ord", "type"});
  return props.take();
}

} // namespace kestrova::browse
