#include "SqlPlan.h"

#include "AsciiText.h"
#include "DataTypes.h"
#include "SqlDefaults.h"
#include "SqlWriter.h"
#include "Words.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

namespace kestrova {
namespace {

// The precision written for a decimal that has a scale and no precision (the most every dialect takes).
constexpr long long kDecimalPrecision = 38;

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Names within one scope, compared as the database compares them. A name is fitted to the
// dialect's longest name deterministically (a cut and a hash of the whole) and, should that meet
// a name already there, numbered on.
class NameScope {
public:
  NameScope(const SqlDialect& d, bool quoteAll) : d_(d), quoteAll_(quoteAll) {}
  void reserve(const std::string& raw) { used_.insert(key(raw)); }
  // `file`: a table's or a view's name, which also names a file in some databases.
  bool fits(const std::string& raw, bool file = false) const {
    return fitName(d_, nameText(d_, raw), file) == nameText(d_, raw);
  }
  // A name the generator makes up (or one of the user's that does not fit): fitted and distinct
  // from every name of the scope.
  std::string made(const std::string& base, bool file = false) {
    std::string candidate = fitName(d_, nameText(d_, base), file);
    for (int n = 2; used_.count(key(candidate)); ++n)
      candidate = fitName(d_, nameText(d_, base + "_" + std::to_string(n)), file);
    used_.insert(key(candidate));
    return candidate;
  }

private:
  std::string key(const std::string& raw) const { return lowerAscii(storedName(d_, raw, quoteAll_)); }
  const SqlDialect& d_;
  bool quoteAll_;
  std::set<std::string> used_;
};

// The most bytes a character of a MySQL character set takes; 4 for one not known here.
size_t charsetBytes(const std::string& charset) {
  static const std::map<std::string, size_t> bytes = {
      {"ascii", 1},  {"binary", 1}, {"latin1", 1}, {"latin2", 1}, {"latin5", 1}, {"latin7", 1}, {"cp1250", 1},
      {"cp1251", 1}, {"cp1256", 1}, {"cp1257", 1}, {"cp850", 1},  {"greek", 1},  {"hebrew", 1}, {"koi8r", 1},
      {"koi8u", 1},  {"swe7", 1},   {"tis620", 1}, {"ucs2", 2},   {"big5", 2},   {"gbk", 2},    {"sjis", 2},
      {"euckr", 2},  {"cp932", 2},  {"utf8", 3},   {"utf8mb3", 3}, {"ujis", 3},  {"eucjpms", 3}, {"utf16", 4},
      {"utf16le", 4}, {"utf32", 4}, {"utf8mb4", 4}, {"gb18030", 4}};
  const auto it = bytes.find(lowerAscii(charset));
  return it == bytes.end() ? 4 : it->second;
}

std::string typeName(const SqlDialect& d, const ColumnType& t, bool counting) {
  return columnTypeText(d, t.code, t.length, t.scale, counting);
}

class Planner {
public:
  Planner(const SqlSchema& schema, const SqlDialect& d, bool quoteAll)
      : schema_(schema), d_(d), quoteAll_(quoteAll), names_(d, quoteAll) {}

  SqlPlan run() {
    for (const SqlTable& t : schema_.tables) names_.reserve(t.name);
    for (const SqlView& v : schema_.views) names_.reserve(v.name);
    for (const SqlSequence& s : schema_.sequences) names_.reserve(s.name);
    for (const SqlForeignKey& fk : schema_.foreignKeys) {
      for (const std::string& c : fk.childColumns) references_[fk.child].insert(c);
      for (const std::string& c : fk.parentColumns) referenced_[fk.parent].insert(c);
    }
    // Names first: a relationship may name a table that comes later.
    plan_.tables.resize(schema_.tables.size());
    for (size_t i = 0; i < schema_.tables.size(); ++i) {
      tableAt_.emplace(schema_.tables[i].id, i); // the first of equal ids, as a search in order finds
      plan_.tables[i].model = &schema_.tables[i];
      plan_.tables[i].name = userName(schema_.tables[i].name, schema_.tables[i].id, "", schema_.tables[i].name, true);
    }
    for (const SqlView& v : schema_.views) plan_.views.push_back(userName(v.name, "", "", v.name, true));
    for (const SqlSequence& s : schema_.sequences) plan_.sequences.push_back(userName(s.name, "", "", s.name, false));
    for (PlannedTable& t : plan_.tables) planTable(t);
    for (const SqlForeignKey& fk : schema_.foreignKeys)
      if (fk.single) singleChild(fk);
    std::map<std::string, int> uses;
    for (const SqlForeignKey& fk : schema_.foreignKeys) ++uses[lowerAscii(fk.name)];
    for (const SqlForeignKey& fk : schema_.foreignKeys) plan_.foreignKeys.push_back(planForeignKey(fk, uses));
    for (const PlannedTable& t : plan_.tables) {
      if (t.model->dialect != d_.id || d_.fold == NameFold::None) continue;
      plan_.keepCase.insert(t.name);
      for (const PlannedColumn& c : t.columns) plan_.keepCase.insert(c.name);
      for (const PlannedIndex& i : t.indexes) plan_.keepCase.insert(i.name);
      for (const PlannedCheck& c : t.checks) plan_.keepCase.insert(c.name);
    }
    for (const PlannedForeignKey& fk : plan_.foreignKeys)
      if (const PlannedTable* child = plannedTable(fk.model->child);
          child && child->model->dialect == d_.id && d_.fold != NameFold::None)
        plan_.keepCase.insert(fk.name);
    return std::move(plan_);
  }

private:
  void note(SqlChange change, const std::string& table, const std::string& column, const std::string& text,
            const std::string& foreignKey = {}) {
    plan_.notes.push_back({change, table, column, foreignKey, text});
  }

  // A table's, view's or sequence's name: kept when it fits, else fitted and said so.
  std::string userName(const std::string& raw, const std::string& table, const std::string& column,
                       const std::string& shown, bool file) {
    if (names_.fits(raw, file)) return raw;
    const std::string fitted = names_.made(raw, file);
    note(SqlChange::Name, table, column, cutNote(shown, fitted));
    return fitted;
  }

  // A name the generator makes up, or the user's own for a constraint or an index (said when cut).
  // `index` and `foreignKey` tell whose name it is.
  std::string madeName(const std::string& typed, const std::string& made, const std::string& table,
                       const std::string& index, const std::string& foreignKey, const std::string& shown) {
    return madeName(names_, typed, made, table, index, foreignKey, shown);
  }
  std::string madeName(NameScope& scope, const std::string& typed, const std::string& made, const std::string& table,
                       const std::string& index, const std::string& foreignKey, const std::string& shown) {
    if (blank(typed)) return scope.made(made);
    const std::string fitted = scope.made(typed);
    if (!names_.fits(typed)) note(SqlChange::Name, table, index, cutNote(shown, fitted), foreignKey);
    return fitted;
  }

  std::string cutNote(const std::string& shown, const std::string& fitted) const {
    return L("{0}: {1}의 이름 한도를 넘어 {2}(으)로 줄였습니다", {shown, d_.label, fitted});
  }

  void planColumn(const SqlTable& t, const SqlColumn& c, PlannedColumn& p) {
    const std::string shown = t.name + "." + c.name;
    p.model = &c;
    p.type = {c.type, c.length, c.scale};
    p.nullable = c.nullable;
    p.defaultValue = c.defaultValue;
    const DataType* known = dataType(c.type);
    if (!known) {
      p.type = {kVarchar, 255, std::nullopt};
      note(SqlChange::Type, t.id, c.id,
           L("{0}: 데이터 형식이 없어 {1}(으)로 만들었습니다", {shown, typeName(d_, p.type, false)}));
    }
    if (c.unsignedNumber) planUnsigned(t, c, p);
    const bool references = references_[t.id].count(c.name) != 0;
    if (references && countingType(p.type.code)) {
      const std::string was = typeName(d_, p.type, true);
      p.type.code = referenceType(p.type.code);
      note(SqlChange::Type, t.id, c.id,
           L("{0}: 외래 키 열은 스스로 세지 않으므로 {1} 대신 {2}(으)로 만들었습니다", {shown, was, typeName(d_, p.type, false)}));
    }
    planCharacters(t, c, p);
    const bool varchar = p.type.code == 25 || p.type.code == 26 || p.type.code == 27;
    // The longest VARCHAR is counted in bytes: a character set of fewer bytes a character holds more.
    const long long longest = d_.keyCharBytes ? d_.longestVarchar * static_cast<long long>(d_.keyCharBytes / p.charBytes)
                                              : d_.longestVarchar;
    if (varchar && p.type.length && *p.type.length > longest) {
      const std::string was = typeName(d_, p.type, false);
      p.type = {31, std::nullopt, std::nullopt};
      note(SqlChange::Type, t.id, c.id,
           L("{0}: {1}의 VARCHAR 는 {2}자까지라 {3} 대신 {4}(으)로 만들었습니다",
             {shown, d_.label, std::to_string(longest), was, typeName(d_, p.type, false)}));
    }
    bool indexed = false;
    for (const SqlIndex& index : t.indexes)
      for (const std::string& name : index.columns) indexed = indexed || name == c.name;
    const bool keyed = c.pk || references || referenced_[t.id].count(c.name) != 0;
    if (lobType(p.type.code) && ((keyed && !d_.lobKeys) || (indexed && !d_.lobIndexes))) {
      const std::string was = typeName(d_, p.type, false);
      p.type = keyableType(p.type.code);
      note(SqlChange::Type, t.id, c.id,
           L("{0}: {1}은(는) {2} 열을 키나 인덱스에 쓸 수 없어 {3}(으)로 만들었습니다",
             {shown, d_.label, was, typeName(d_, p.type, false)}));
    }
    const DataType* type = dataType(p.type.code);
    if (type && type->scale && p.type.scale && !p.type.length) {
      p.type.length = kDecimalPrecision;
      note(SqlChange::Type, t.id, c.id,
           L("{0}: 정밀도 없이 소수 자릿수만 있어 {1}(으)로 만들었습니다", {shown, typeName(d_, p.type, false)}));
    }
    if (d_.nearTypes.count(p.type.code))
      note(SqlChange::Type, t.id, c.id,
           L("{0}: {1}에는 {2} 형식이 없어 {3}(으)로 만들었습니다",
             {shown, d_.label, typeText(p.type.code, std::nullopt, std::nullopt), typeName(d_, p.type, false)}));
    if (!d_.booleanType && p.type.code == 8 && p.defaultValue) {
      const std::string value = lowerAscii(*p.defaultValue);
      if (value == "true" || value == "false") {
        const std::string written = value == "true" ? "1" : "0";
        note(SqlChange::Default, t.id, c.id,
             L("{0}: {1}에는 참/거짓 형식이 없어 기본값 {2}을(를) {3}(으)로 썼습니다", {shown, d_.label, *p.defaultValue, written}));
        p.defaultValue = written;
      }
    }
    if (p.defaultValue) planDefault(t, c, p, references);
    if (!c.values.empty() && p.type.code == kVarchar) planValues(t, c, p);
    if (!c.onUpdate.empty()) {
      const bool time = p.type.code == 11 || p.type.code == 12 || p.type.code == 29;
      p.updateTime = d_.updateTime && time;
      if (!p.updateTime)
        note(SqlChange::Default, t.id, c.id,
             L("{0}: {1}에는 고칠 때마다 시각을 넣는 열이 없어(트리거로 만듭니다) ON UPDATE {2} 을(를) 뺐습니다",
               {shown, d_.label, c.onUpdate}));
    }
    if (p.type.code == 12 && !d_.instantRange.empty() && t.dialect != d_.id)
      note(SqlChange::Type, t.id, c.id,
           L("{0}: {1}의 TIMESTAMP 는 {2}년의 시각만 담습니다", {shown, d_.label, d_.instantRange}));
  }

  // A column's character set and collation are names of the database its DDL was read from: kept
  // for that database, left out (said so) for another, whose defaults then apply.
  void planCharacters(const SqlTable& t, const SqlColumn& c, PlannedColumn& p) {
    const bool own = !t.dialect.empty() && t.dialect == d_.id;
    const std::string& charset = c.charset.empty() ? t.charset : c.charset;
    p.charBytes = own && d_.charsets && !charset.empty() ? charsetBytes(charset) : std::max<size_t>(d_.keyCharBytes, 1);
    if (own && d_.charsets) p.charset = c.charset;
    if (own && d_.collations) p.collation = c.collation;
    // Elsewhere text compares case by case already (PostgreSQL's and Oracle's default collations).
    p.binary = c.binary && own && d_.charsets;
    if (c.charset.empty() && c.collation.empty()) return;
    const std::string lost = (p.charset.empty() && !c.charset.empty() ? "CHARACTER SET " + c.charset : "") +
                             (p.collation.empty() && !c.collation.empty() ? " COLLATE " + c.collation : "");
    if (!lost.empty())
      note(SqlChange::Type, t.id, c.id,
           L("{0}: {1}에는 {2} 이(가) 없어 뺐습니다 — 데이터베이스의 기본값을 씁니다", {t.name + "." + c.name, d_.label, trimmed(lost)}));
  }

  // A number that is never below 0: UNSIGNED where the dialect has it; elsewhere the next wider
  // type (so every value still fits) with a CHECK that refuses what UNSIGNED refuses.
  void planUnsigned(const SqlTable& t, const SqlColumn& c, PlannedColumn& p) {
    static const std::map<int, ColumnType> wider = {
        {28, {3}}, {3, {2}}, {2, {1}}, {22, {23}}, {1, {5, 20, 0}}, {23, {23}},
        {4, {4}}, {5, {5}}, {24, {24}}, {6, {6}}, {7, {7}}, {30, {30}}, {34, {34}}};
    const auto to = wider.find(p.type.code);
    if (to == wider.end()) return;
    if (d_.unsignedTypes) {
      p.unsignedNumber = true;
      return;
    }
    const std::string was = typeName(d_, p.type, countingType(p.type.code)) + " UNSIGNED";
    if (to->second.code != p.type.code) p.type = to->second;
    if (!countingType(p.type.code)) p.typeCheck = notNegative(p.name);
    note(SqlChange::Type, t.id, c.id,
         L("{0}: {1}에는 UNSIGNED 가 없어 {2} 대신 {3}(으)로 만들었습니다",
           {t.name + "." + c.name, d_.label, was,
            typeName(d_, p.type, countingType(p.type.code)) + (p.typeCheck.empty() ? "" : " CHECK (" + c.name + " >= 0)")}));
  }

  // The only texts a column takes: MySQL's ENUM or SET where the dialect has them, elsewhere a text
  // column with a CHECK that takes those texts alone (left out, said so, where it has none).
  void planValues(const SqlTable& t, const SqlColumn& c, PlannedColumn& p) {
    const char* kind = c.multiple ? "SET" : "ENUM";
    if (d_.valueTypes) {
      p.typeValues = valueList(d_, c.values);
      return;
    }
    p.typeCheck = c.multiple ? partsOf(d_, p.name, c.values) : oneOf(d_, p.name, c.values);
    note(p.typeCheck.empty() ? SqlChange::Check : SqlChange::Type, t.id, c.id,
         p.typeCheck.empty()
             ? L("{0}: {1}에는 {2} 형식도 같은 뜻의 CHECK 도 없어 값을 가리지 않는 {3}(으)로 만들었습니다",
                 {t.name + "." + c.name, d_.label, kind, typeName(d_, p.type, false)})
             : L("{0}: {1}에는 {2} 형식이 없어 {3} 와(과) 그 값만 받는 CHECK 로 만들었습니다",
                 {t.name + "." + c.name, d_.label, kind, typeName(d_, p.type, false)}));
  }

  bool hasSequence(const std::string& name) const {
    for (const SqlSequence& s : schema_.sequences)
      if (lowerAscii(s.name) == lowerAscii(name)) return true;
    return false;
  }

  // A default drawn from a sequence the schema does not hold makes the column count by itself (so
  // that rows still get their numbers); any other default is written in the dialect's words, or
  // left out with the reason where the dialect has none.
  void planDefault(const SqlTable& t, const SqlColumn& c, PlannedColumn& p, bool references) {
    const std::string shown = t.name + "." + c.name;
    const auto sequence = nextvalSequence(*p.defaultValue);
    const int code = p.type.code;
    const bool integer = code == 1 || code == 2 || code == 3 || code == 28 || (code == 24 && !p.type.scale.value_or(0));
    if (sequence && !hasSequence(*sequence) && integer && !references) {
      const std::string was = typeName(d_, p.type, false);
      p.type = {code == 1 || code == 24 ? 23 : 22, std::nullopt, std::nullopt};
      note(SqlChange::Type, t.id, c.id,
           L("{0}: 시퀀스 {1} 의 값을 받던 {2} 열을 스스로 세는 {3}(으)로 만들었습니다",
             {shown, *sequence, was, typeName(d_, p.type, true)}));
      p.defaultValue.reset();
      return;
    }
    const WrittenDefault written =
        defaultFor(d_, code, *p.defaultValue, [this](const std::string& name) { return hasSequence(name); });
    if (!written.text)
      note(SqlChange::Default, t.id, c.id, L("{0}: {1} — 기본값 {2}을(를) 뺐습니다", {shown, written.why, *p.defaultValue}));
    p.defaultValue = written.text;
  }

  // Which columns count: every counting one where the dialect allows many, else the first key
  // column that counts (or the first counting column); the others are written as plain numbers.
  void planCounting(PlannedTable& pt) {
    const SqlTable& t = *pt.model;
    std::vector<PlannedColumn*> counting;
    for (PlannedColumn& c : pt.columns)
      if (countingType(c.type.code)) counting.push_back(&c);
    if (counting.empty()) return;
    PlannedColumn* first = counting.front();
    for (PlannedColumn* c : counting)
      if (c->model->pk) {
        first = c;
        break;
      }
    for (PlannedColumn* c : counting) {
      const std::string shown = t.name + "." + c->model->name;
      if (c != first && !d_.manyCounting) {
        const std::string was = typeName(d_, c->type, true);
        c->type.code = referenceType(c->type.code);
        note(SqlChange::Type, t.id, c->model->id,
             L("{0}: {1}의 테이블에는 스스로 세는 열이 하나뿐이라 {2} 대신 {3}(으)로 만들었습니다",
               {shown, d_.label, was, typeName(d_, c->type, false)}));
        continue;
      }
      c->counting = true;
      if (c->defaultValue) {
        note(SqlChange::Default, t.id, c->model->id,
             L("{0}: 스스로 세는 열에는 기본값을 줄 수 없어 {1}을(를) 뺐습니다", {shown, *c->defaultValue}));
        c->defaultValue.reset();
      }
      if (c->nullable && !d_.countingNullable) {
        c->nullable = false;
        note(SqlChange::Nullable, t.id, c->model->id,
             L("{0}: {1}에서 스스로 세는 열은 NULL일 수 없어 NOT NULL로 만들었습니다", {shown, d_.label}));
      }
    }
  }

  void planTable(PlannedTable& pt) {
    const SqlTable& t = *pt.model;
    if (t.columns.empty() && !d_.emptyTables) {
      pt.omitted = true;
      note(SqlChange::Omitted, t.id, "", L("{0}: {1}은(는) 열이 없는 테이블을 만들 수 없어 뺐습니다", {t.name, d_.label}));
      return;
    }
    NameScope columns(d_, quoteAll_);
    for (const SqlColumn& c : t.columns)
      if (columns.fits(c.name)) columns.reserve(c.name);
    pt.columns.resize(t.columns.size());
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const SqlColumn& c = t.columns[i];
      PlannedColumn& p = pt.columns[i];
      p.name = c.name;
      if (!columns.fits(c.name)) {
        p.name = columns.made(c.name);
        note(SqlChange::Name, t.id, c.id, cutNote(t.name + "." + c.name, p.name));
      }
      planColumn(t, c, p);
    }
    planCounting(pt);
    const bool own = !t.dialect.empty() && t.dialect == d_.id && d_.charsets;
    pt.charset = own ? t.charset : "";
    pt.collation = own ? t.collation : "";
    if (!own && (!t.charset.empty() || !t.collation.empty()))
      note(SqlChange::Type, t.id, "",
           L("{0}: {1}에는 {2} 이(가) 없어 뺐습니다 — 데이터베이스의 기본값을 씁니다",
             {t.name, d_.label, trimmed((t.charset.empty() ? "" : "CHARACTER SET " + t.charset) +
                                        (t.collation.empty() ? "" : " COLLATE " + t.collation))}));
    for (PlannedColumn& c : pt.columns) {
      c.typeText = c.typeValues.empty() ? typeName(d_, c.type, c.counting) : c.model->multiple ? "SET" : "ENUM";
      // UNSIGNED stands before AUTO_INCREMENT.
      if (c.unsignedNumber)
        c.typeText.insert(c.counting ? c.typeText.size() - d_.autoIncrement.size() : c.typeText.size(), " UNSIGNED");
    }
    for (const PlannedColumn& c : pt.columns)
      if (c.model->pk) pt.keyColumns.push_back(c.name);
    if (!pt.keyColumns.empty()) pt.keyName = names_.made("pk_" + t.name);
    for (const PlannedColumn& c : pt.columns) {
      if (!c.counting || !d_.countingNeedsIndex) continue;
      bool leads = !pt.keyColumns.empty() && pt.keyColumns.front() == c.name;
      for (const SqlIndex& index : t.indexes) leads = leads || index.columns.front() == c.model->name;
      if (leads) continue;
      PlannedIndex index{indexNames(t.id).made("ix_" + t.name + "_" + c.model->name), "counting", {c.name}, {0}};
      note(SqlChange::Index, t.id, c.model->id,
           L("{0}: {1}에서 스스로 세는 열에 필요한 인덱스 {2}을(를) 더했습니다", {t.name + "." + c.model->name, d_.label, index.name}));
      pt.indexes.push_back(std::move(index));
    }
    for (const SqlIndex& index : t.indexes) {
      const std::string prefix = index.kind == "index" ? "ix_" : "uq_";
      PlannedIndex p;
      p.kind = index.kind;
      p.name = madeName(indexNames(t.id), index.name, prefix + t.name + "_" + index.columns.front(), t.id, index.id, "",
                        t.name + " " + index.name);
      for (const std::string& name : index.columns) {
        const PlannedColumn* c = pt.column(name);
        p.columns.push_back(c ? c->name : name);
        p.prefixes.push_back(c && needsIndexPrefix(d_, c->type.code) ? d_.textIndexPrefix : 0);
        // A unique index over a prefix holds only the prefix unique.
        if (p.prefixes.back() && index.kind != "index")
          note(SqlChange::Index, t.id, c->model->id,
               L("{0}: {1}은(는) 긴 문자열의 앞 {2}자만으로 고유 인덱스를 만듭니다",
                 {t.name + "." + name, d_.label, std::to_string(d_.textIndexPrefix)}));
      }
      fitKey(pt, p);
      pt.indexes.push_back(std::move(p));
    }
    planChecks(pt);
  }

  // The table's CHECKs in the dialect's words, the columns they name by their written names; one
  // the dialect has no words for is left out with the reason.
  void planChecks(PlannedTable& pt) {
    const SqlTable& t = *pt.model;
    for (const PlannedColumn& c : pt.columns)
      if (!c.typeCheck.empty()) pt.checks.push_back({"", c.typeCheck});
    const auto column = [&](const std::string& name) -> std::optional<std::string> {
      for (const PlannedColumn& c : pt.columns)
        if (lowerAscii(c.model->name) == lowerAscii(name)) return c.name;
      return std::nullopt;
    };
    for (const SqlCheck& check : t.checks) {
      WrittenCheck written = checkFor(d_, t.dialect, check.expression, column);
      if (written.pieces.empty()) {
        note(SqlChange::Check, t.id, check.id,
             L("{0}: {1} — CHECK ({2}) 을(를) 뺐습니다", {t.name + (blank(check.name) ? "" : " " + check.name), written.why,
                                                       check.expression}));
        continue;
      }
      PlannedCheck p;
      p.pieces = std::move(written.pieces);
      if (!blank(check.name)) p.name = madeName(checkNames(t.id), check.name, check.name, t.id, check.id, "", t.name + " " + check.name);
      pt.checks.push_back(std::move(p));
    }
  }

  // Where an index entry may hold only so many bytes, the longest character columns are indexed by
  // a prefix until the entry fits; a unique index then holds only the prefixes unique (said so).
  void fitKey(const PlannedTable& pt, PlannedIndex& index) {
    if (!d_.maxKeyBytes) return;
    std::vector<size_t> bytes(index.columns.size(), 8), perChar(index.columns.size(), d_.keyCharBytes);
    std::vector<bool> character(index.columns.size(), false);
    size_t total = 0;
    for (size_t i = 0; i < index.columns.size(); ++i) {
      const PlannedColumn* c = nullptr;
      for (const PlannedColumn& candidate : pt.columns)
        if (candidate.name == index.columns[i]) c = &candidate;
      const int code = c ? c->type.code : 0;
      character[i] = code == 14 || code == 25 || code == 26 || code == 27 || index.prefixes[i];
      if (c && c->charBytes) perChar[i] = c->charBytes;
      if (index.prefixes[i]) bytes[i] = index.prefixes[i] * perChar[i];
      else if (character[i] && c->type.length) bytes[i] = static_cast<size_t>(*c->type.length) * perChar[i];
      total += bytes[i];
    }
    while (total > d_.maxKeyBytes) {
      size_t longest = index.columns.size();
      for (size_t i = 0; i < index.columns.size(); ++i)
        if (character[i] && bytes[i] > perChar[i] && (longest == index.columns.size() || bytes[i] > bytes[longest]))
          longest = i;
      if (longest == index.columns.size()) return;
      const size_t others = total - bytes[longest];
      const size_t room = others < d_.maxKeyBytes ? (d_.maxKeyBytes - others) / perChar[longest] : 1;
      const size_t prefix = std::max<size_t>(1, std::min(room, bytes[longest] / perChar[longest] - 1));
      index.prefixes[longest] = prefix;
      total = others + prefix * perChar[longest];
      bytes[longest] = prefix * perChar[longest];
      if (index.kind != "index")
        note(SqlChange::Index, pt.model->id, "",
             L("{0}: {1}은(는) 인덱스 항목이 {2}바이트까지라 {3} 의 앞 {4}자만으로 고유 인덱스를 만듭니다",
               {pt.model->name + " " + index.name, d_.label, std::to_string(d_.maxKeyBytes), index.columns[longest],
                std::to_string(prefix)}));
    }
  }

  // A one-to-one relationship allows one child row per parent: its columns in the child are unique,
  // unless the child's key or a unique index of the model already holds exactly those columns.
  void singleChild(const SqlForeignKey& fk) {
    const auto at = tableAt_.find(fk.child);
    if (at == tableAt_.end()) return;
    PlannedTable& pt = plan_.tables[at->second];
    if (pt.omitted) return;
    PlannedIndex p;
    p.kind = "constraint";
    for (const std::string& name : fk.childColumns) {
      const PlannedColumn* c = pt.column(name);
      p.columns.push_back(c ? c->name : name);
      p.prefixes.push_back(c && needsIndexPrefix(d_, c->type.code) ? d_.textIndexPrefix : 0);
    }
    const std::set<std::string> columns(p.columns.begin(), p.columns.end());
    if (std::set<std::string>(pt.keyColumns.begin(), pt.keyColumns.end()) == columns) return;
    for (const PlannedIndex& index : pt.indexes)
      if ((index.kind == "unique" || index.kind == "constraint") &&
          std::set<std::string>(index.columns.begin(), index.columns.end()) == columns)
        return;
    p.name = indexNames(pt.model->id).made("uq_" + pt.model->name + "_" + fk.childColumns.front());
    fitKey(pt, p);
    pt.indexes.push_back(std::move(p));
  }

  // Where index names belong to their table, each table has its names to itself, so that names
  // read from such a database come back as they were; elsewhere they share the schema's.
  NameScope& indexNames(const std::string& table) {
    if (!d_.tableIndexNames) return names_;
    return tableIndexNames_.try_emplace(table, d_, quoteAll_).first->second;
  }

  NameScope& checkNames(const std::string& table) {
    if (!d_.tableCheckNames) return names_;
    return tableCheckNames_.try_emplace(table, d_, quoteAll_).first->second;
  }

  const PlannedTable* plannedTable(const std::string& id) const {
    const auto at = tableAt_.find(id);
    return at == tableAt_.end() ? nullptr : &plan_.tables[at->second];
  }

  // A column's name as the table it belongs to was given it; for a table outside the scope,
  // fitted the same way.
  std::string columnName(const PlannedTable* t, const std::string& name) const {
    if (const PlannedColumn* c = t ? t->column(name) : nullptr) return c->name;
    return outsideName(name, false);
  }

  std::string outsideName(const std::string& name, bool file) const {
    const std::string fitted = fitName(d_, nameText(d_, name), file);
    return fitted == nameText(d_, name) ? name : fitted;
  }

  void planAction(PlannedForeignKey& p, std::string& action, SqlChange change, const std::set<std::string>& allowed,
                  const PlannedTable* child, const std::string& shown) {
    const char* clause = change == SqlChange::OnDelete ? "ON DELETE" : "ON UPDATE";
    if (action.empty()) return;
    const SqlForeignKey& fk = *p.model;
    if (action == "SET NULL")
      for (const std::string& name : fk.childColumns)
        if (const PlannedColumn* c = child ? child->column(name) : nullptr; c && !c->nullable) {
          note(change, fk.child, "",
               L("{0}: NOT NULL 열 {1}에는 {2} SET NULL을 쓸 수 없어 뺐습니다", {shown, name, clause}), fk.id);
          action.clear();
          return;
        }
    if (allowed.count(action)) return;
    // Without the clause the database refuses changes that would break the reference, which is
    // what NO ACTION and RESTRICT ask for.
    if (action != "NO ACTION" && action != "RESTRICT")
      note(change, fk.child, "",
           L("{0}: {1}에는 {2} {3}이(가) 없어 뺐습니다", {shown, d_.label, clause, action}), fk.id);
    action.clear();
  }

  PlannedForeignKey planForeignKey(const SqlForeignKey& fk, const std::map<std::string, int>& uses) {
    PlannedForeignKey p;
    p.model = &fk;
    const PlannedTable* child = plannedTable(fk.child);
    const PlannedTable* parent = plannedTable(fk.parent);
    // Relationships are often named after the referenced table alone; a name several of them
    // share gets the child table's name in front.
    const std::string shown = blank(fk.name) ? fk.childName + " → " + fk.parentName : fk.name;
    const bool shared = !blank(fk.name) && uses.at(lowerAscii(fk.name)) > 1;
    p.name = madeName(shared ? fk.childName + "_" + fk.name : fk.name, "fk_" + fk.childName + "_" + fk.parentName,
                      fk.child, "", fk.id, shown);
    p.child = child ? child->name : fk.childName;
    p.parent = parent ? parent->name : outsideName(fk.parentName, true);
    for (const std::string& c : fk.childColumns) p.childColumns.push_back(columnName(child, c));
    for (const std::string& c : fk.parentColumns) p.parentColumns.push_back(columnName(parent, c));
    p.onDelete = fk.onDelete;
    p.onUpdate = fk.onUpdate;
    planAction(p, p.onDelete, SqlChange::OnDelete, d_.onDelete, child, shown);
    planAction(p, p.onUpdate, SqlChange::OnUpdate, d_.onUpdate, child, shown);
    return p;
  }

  const SqlSchema& schema_;
  const SqlDialect& d_;
  bool quoteAll_;
  NameScope names_;
  std::map<std::string, NameScope> tableIndexNames_; // table id → its index names, where they are the table's own
  std::map<std::string, NameScope> tableCheckNames_; // table id → its CHECK names, likewise
  std::map<std::string, std::set<std::string>> references_; // table id → its foreign-key columns
  std::map<std::string, std::set<std::string>> referenced_; // table id → its columns others reference
  std::unordered_map<std::string_view, size_t> tableAt_;    // table id → its place in plan_.tables
  SqlPlan plan_;
};

} // namespace

const PlannedColumn* PlannedTable::column(const std::string& modelName) const {
  for (const PlannedColumn& c : columns)
    if (c.model->name == modelName) return &c;
  return nullptr;
}

std::string SqlPlan::comments(const std::string& table, const std::string& foreignKey) const {
  std::string out;
  for (const SqlNote& n : notes)
    if (foreignKey.empty() ? n.table == table && n.foreignKey.empty() : n.foreignKey == foreignKey)
      out += SqlWriter::commentLine(n.text);
  return out;
}

SqlPlan planSql(const SqlSchema& schema, const SqlDialect& d, bool quoteAll) {
  return Planner(schema, d, quoteAll).run();
}

} // namespace kestrova
