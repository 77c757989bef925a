#pragma once
// The data of the two editors that change a table's columns and a relationship between tables.
// The relationship's editable part also travels back, as the argument of "updateForeignKey".
#include "CoreRecords.h"

namespace CoreRecord {

struct Columns {
  struct Column {
    QString id; // identifies the column
    QString name;
    std::optional<std::int64_t> type; // a code of `types`; none when the column has no type
    std::optional<std::int64_t> length;
    bool pk = false;
    bool nullable = false;
    QString doc;
    std::optional<std::int64_t> scale; // beside a length, for a type that takes one

    static Column decode(const nlohmann::json& json);
    bool operator==(const Column&) const = default;
  };
  struct TypeOption {
    std::int64_t code = 0;
    QString label; // the short name, then optionally " · " and a description
    std::int64_t size = 1; // the numbers its size takes: 0 none, 1 a length, 2 a precision and a scale

    static TypeOption decode(const nlohmann::json& json);
    bool operator==(const TypeOption&) const = default;
  };

  QList<Column> columns;
  QList<TypeOption> types;
  QString unused; // a name no column of the table has yet

  static Columns decode(const nlohmann::json& json);
  bool operator==(const Columns&) const = default;
};

struct FkSpec {
  struct Fields {
    struct Pair {
      QString parentColumn; // fixed
      QString childColumn;  // the one the sheet may change

      static Pair decode(const nlohmann::json& json);
      bool operator==(const Pair&) const = default;
    };

    QString name;
    QString fromPhrase;
    QString toPhrase;
    QString fromMultiplicity;
    QString toMultiplicity;
    std::optional<QString> indexColumn;
    bool identifying = false;
    bool subtype = false;
    std::optional<QString> onUpdate;
    std::optional<QString> onDelete;
    std::int64_t syncToAssociation = 0; // 0 keeps the relationship in step with its association
    std::int64_t dataModel = 0;
    QString documentation;
    QList<Pair> mapping;

    // The argument of "updateForeignKey": always the fourteen keys, an absent text as null.
    nlohmann::json json() const;
    // The same keys with absent texts left out.
    nlohmann::json encoded() const;

    static Fields decode(const nlohmann::json& json);
    bool operator==(const Fields&) const = default;
  };
  struct Column {
    QString id;
    QString name;
    QString type; // the data type as text
    bool primaryKey = false;
    static Column decode(const nlohmann::json& json);
  };
  struct Table {
    QString id;
    QString name;
    QList<Column> columns;
    static Table decode(const nlohmann::json& json);
  };
  struct Candidate {
    QString id;
    QString name;
    static Candidate decode(const nlohmann::json& json);
    bool operator==(const Candidate&) const = default;
  };
  struct Choice {
    QString value; // the multiplicity as stored, such as "0..*"
    QString label;
    static Choice decode(const nlohmann::json& json);
    bool operator==(const Choice&) const = default;
  };
  struct Model {
    std::int64_t value = 0;
    QString label;
    static Model decode(const nlohmann::json& json);
    bool operator==(const Model&) const = default;
  };

  QString fkId; // identifies the record
  Fields fields;
  Table parent; // the referenced table
  Table child;  // the table that holds the foreign key columns
  QList<Candidate> indexCandidates;
  QList<Choice> cardinalities;
  QList<QString> physicalFrom; // the from side's choices when dataModel is 2
  QList<Model> dataModels;
  QList<QString> actions;

  static FkSpec decode(const nlohmann::json& json);
};

size_t qHash(const Columns::TypeOption& option, size_t seed = 0) noexcept;
size_t qHash(const FkSpec::Candidate& candidate, size_t seed = 0) noexcept;
size_t qHash(const FkSpec::Choice& choice, size_t seed = 0) noexcept;
size_t qHash(const FkSpec::Model& model, size_t seed = 0) noexcept;

} // namespace CoreRecord
