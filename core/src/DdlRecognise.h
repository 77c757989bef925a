#pragma once
// The DDL reader's recognisers: one statement of tokens at a time, into the schema being read.
#include "DdlSchema.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::ddl {

enum class Outcome {
  Read,    // the statement said something the schema keeps
  Skipped, // a statement about something the reader does not take (views, functions, data, …)
  Noise,   // a dump's housekeeping (session settings, locks, owners, drops)
};

class Recogniser {
public:
  Recogniser(std::string_view text, Dialect dialect, Schema& schema);
  Outcome statement(const Statement& st);

  // Tables defined twice (the later definition is kept), and types none of ours stands for.
  const std::vector<std::string>& repeated() const { return repeated_; }
  const std::set<std::string>& unknownTypes() const { return unknownTypes_; }
  // Clauses the model has no place for, each as "table.column: clause" or "table: clause".
  const std::vector<std::string>& dropped() const { return dropped_; }

private:
  std::string up(std::size_t i) const;
  bool punct(std::size_t i, char c) const;
  bool isName(std::size_t i) const;
  bool word(const char* w);
  std::string nameAt(std::size_t i) const;
  std::optional<std::string> name();
  std::vector<std::string> qualified();
  void skipOne();
  std::optional<std::vector<std::string>> nameList();
  std::string source(std::size_t from, std::size_t to) const;
  std::string settingAt(std::size_t i) const;

  Outcome create();
  Outcome createTable();
  void tableElement(std::size_t from, std::size_t to);
  bool inlineIndex() const;
  void constraint(Table& table);
  void check(Table& table, const std::string& name);
  void references(const std::string& child, const std::string& name, const std::vector<std::string>& columns);
  void columnDefinition(Table& table, bool merge);
  void columnModifiers(Table& table, Column& c);
  Outcome alter();
  Outcome alterAction(Table& table);
  Outcome comment();
  Outcome createIndex(bool unique);
  Outcome trigger();

  std::string_view s_;
  Dialect dialect_;
  Schema& schema_;
  const std::vector<Token>* t_ = nullptr;
  std::size_t i_ = 0, end_ = 0;
  Table* current_ = nullptr;
  std::vector<std::string> repeated_;
  std::set<std::string> unknownTypes_;
  std::vector<std::string> dropped_;
  bool listExtras_ = false; // the last name list held more than names (order, operator class)
  void drop(const std::string& where, std::size_t from, std::size_t to);
  bool meaningfulTail() const;
  std::string indexName(const Table& table, const std::vector<std::string>& columns, bool unique) const;
};

} // namespace kestrova::ddl
