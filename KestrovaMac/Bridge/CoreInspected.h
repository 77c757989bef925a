#pragma once
// What the core answers about the model without changing it: one element and one shape for the
// inspector, the rows of the model tree, and what a name search found.
#include "CoreRecords.h"

namespace CoreRecord {

struct Inspected {
  // One displayed property; `node` and `shape` make the value a link.
  struct Value {
    QString key;
    QString text;
    std::optional<QString> node;
    std::optional<QString> shape;

    static Value decode(const nlohmann::json& json);
    bool operator==(const Value&) const = default;
  };
  // One place where the element is drawn.
  struct Appearance {
    QString diagramId;
    QString name;
    QString type;
    QString shapeId;

    static Appearance decode(const nlohmann::json& json);
    bool operator==(const Appearance&) const = default;
  };
  struct Child {
    QString id;
    QString label;
    QString type;

    static Child decode(const nlohmann::json& json);
    bool operator==(const Child&) const = default;
  };
  struct Element {
    QString id;
    QString title;
    QString type;
    QString stored;
    QString path;
    std::optional<QString> author;
    std::optional<QString> modified;
    QList<Appearance> appearances;
    // The core may list fewer than childCount; neither is corrected here.
    QList<Child> children;
    std::int64_t childCount = 0;
    QList<Value> props;
    std::optional<QString> name;
    QString doc;
    bool renamable = false;

    static Element decode(const nlohmann::json& json);
  };
  struct Shape {
    QString id;
    QString shapeType;
    QList<Value> props;

    static Shape decode(const nlohmann::json& json);
  };

  std::optional<Element> element;
  std::optional<Shape> shape;

  static Inspected decode(const nlohmann::json& json);
};

// One row of the model tree, identified by `key`.
struct TreeRow {
  QString kind; // "group" for a folder of like elements
  QString key;
  QString label;
  std::optional<QString> type;
  std::int64_t count = 0;

  bool isGroup() const { return kind == QLatin1String("group"); }
  static TreeRow decode(const nlohmann::json& json);
  bool operator==(const TreeRow&) const = default;
};

struct Found {
  struct Element {
    struct Place {
      QString diagramId;
      QString shapeId;
      static Place decode(const nlohmann::json& json);
    };
    QString id;
    QString label;
    QString type;
    QString path; // empty at the top level
    std::int64_t appearances = 0;
    std::optional<Place> first;

    static Element decode(const nlohmann::json& json);
  };
  struct Diagram {
    QString id;
    QString name;
    QString type;
    static Diagram decode(const nlohmann::json& json);
  };

  QList<Element> elements;
  QList<Diagram> diagrams;
  bool more = false; // the core cut the element list short

  static Found decode(const nlohmann::json& json);
};

// Over all fields in declaration order; an absent optional text hashes apart from an empty one.
size_t qHash(const TreeRow& row, size_t seed = 0) noexcept;
size_t qHash(const Inspected::Value& value, size_t seed = 0) noexcept;
size_t qHash(const Inspected::Appearance& appearance, size_t seed = 0) noexcept;
size_t qHash(const Inspected::Child& child, size_t seed = 0) noexcept;

} // namespace CoreRecord

template <>
struct std::hash<CoreRecord::TreeRow> {
  size_t operator()(const CoreRecord::TreeRow& row) const noexcept { return CoreRecord::qHash(row); }
};
template <>
struct std::hash<CoreRecord::Inspected::Value> {
  size_t operator()(const CoreRecord::Inspected::Value& value) const noexcept { return CoreRecord::qHash(value); }
};
template <>
struct std::hash<CoreRecord::Inspected::Appearance> {
  size_t operator()(const CoreRecord::Inspected::Appearance& value) const noexcept { return CoreRecord::qHash(value); }
};
template <>
struct std::hash<CoreRecord::Inspected::Child> {
  size_t operator()(const CoreRecord::Inspected::Child& value) const noexcept { return CoreRecord::qHash(value); }
};
