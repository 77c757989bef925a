/*
 * Turns a schema into SQL text. Options are read and checked first, planSql then settles names,
 * types and notes for the dialect, and the statement writers spell that plan through one shared
 * SqlWriter. Both entry points hand plan.keepCase to the writer after planning and before the
 * first statement, because it affects which names get quoted. The planned tables point into the
 * schema, so the schema must outlive the plan.
 */
#include "SqlGenerator.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "SqlWriter.h"
#include "Words.h"

namespace kestrova {
namespace {

} // namespace

std::string delimiterText(const std::string& typed) {
  std::string out;
  for (size_t i = 0; i < typed.size(); ++i) {
    // A typed ;\n (three characters) comes out as a semicolon and a line break; a lone backslash,
    // or one before another character, is copied as it stands.
    if (typed[i] == '\\' && i + 2 < typed.size() && typed[i + 1] == '\\' && typed[i + 2] == 'n') {
      out += "\\n";
      // Steps over the second backslash and the n; otherwise the next round would read that pair
      // as a line break.
      i += 2;
    } else if (typed[i] == '\\' && i + 1 < typed.size() && typed[i + 1] == 'n') {
      out += '\n';
      i += 1;
    } else {
      out += typed[i];
    }
  }
  return out;
}

SqlOptions SqlOptions::fromJson(const Json& json) {
  SqlOptions o;
  if (!json.is_object()) return o;
  auto text = [&](const char* key, std::string& into) {
    const auto it = json.find(key);
    if (it != json.end() && it->is_string()) into = it->get<std::string>();
  };
  auto boolean = [&](const char* key, bool& into) {
    const auto it = json.find(key);
    if (it != json.end() && it->is_boolean()) into = it->get<bool>();
  };
  text("dialect", o.dialect);
  text("binds", o.binds);
  text("delimiter", o.delimiter);
  boolean("quoteAll", o.quoteAll);
  boolean("upper", o.upper);
  boolean("formatted", o.formatted);
  boolean("withConstraint", o.withConstraint);
  boolean("comments", o.comments);
  boolean("quoteDefaults", o.quoteDefaults);
  sqlDialect(o.dialect); // refuses an unknown dialect
  if (o.binds != "question" && o.binds != "colon" && o.binds != "mybatis")
    throw CoreError(L("알 수 없는 바인드 형식입니다: {0}", {o.binds}));
  return o;
}

// The keys must match those fromJson reads: sqlDocument sends its options through both, so one
// missing here would fall back to its default there.
Json SqlOptions::toJson() const {
  return {{"dialect", dialect},         {"quoteAll", quoteAll},   {"upper", upper},
          {"binds", binds},             {"delimiter", delimiter}, {"formatted", formatted},
          {"withConstraint", withConstraint}, {"comments", comments}, {"quoteDefaults", quoteDefaults}};
}

// The delimiter is unescaped here and not in the options, so toJson still gives back what was
// typed.
SqlWriter::SqlWriter(const SqlOptions& options)
    : o_(options), d_(sqlDialect(options.dialect)), delimiter_(delimiterText(options.delimiter)) {}

std::string SqlWriter::kw(const std::string& upperText) const { return o_.upper ? upperText : lowerAscii(upperText); }

std::string SqlWriter::names(const std::vector<std::string>& raw) const {
  std::string out;
  for (const std::string& n : raw) {
    if (!out.empty()) out += ", ";
    out += name(n);
  }
  return out;
}

std::string SqlWriter::commentLine(const std::string& text) {
  std::string out = "-- ";
  // The cast keeps UTF-8 bytes from 0x80 up; as a signed char they would be negative and turn into
  // spaces. Line breaks become spaces, so the text stays on one comment line.
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
  // U+2028 and U+2029 end a line for some editors; they must not seem to end the comment.
  for (const char* sep : {"\xE2\x80\xA8", "\xE2\x80\xA9"})
    for (size_t at = out.find(sep); at != std::string::npos; at = out.find(sep, at)) out.replace(at, 3, " ");
  return out + "\n";
}

SqlTexts generateSql(const SqlSchema& schema, const SqlOptions& options) {
  SqlTexts texts;
  SqlWriter w(options);
  const SqlPlan plan = planSql(schema, w.dialect(), options.quoteAll);
  w.keepCase(plan.keepCase);
  texts.create = createStatements(schema, plan, w);
  texts.drop = dropStatements(schema, plan, w);
  for (const PlannedTable& t : plan.tables) {
    const CrudStatements crud = crudStatements(t, w);
    texts.select += crud.select;
    texts.insert += crud.insert;
    texts.update += crud.update;
    texts.remove += crud.remove;
  }
  return texts;
}

std::string sqlDocument(const SqlSchema& schema, const std::string& dialect, bool quoteAll, bool crud,
                        const std::string& binds) {
  // The delimiter, upper and quoteDefaults are not set and keep their defaults.
  SqlOptions o;
  o.dialect = dialect;
  o.quoteAll = quoteAll;
  o.binds = binds;
  o.formatted = true;
  o.withConstraint = true;
  o.comments = true;
  o = SqlOptions::fromJson(o.toJson()); // the same checks as the sheet's options
  SqlWriter w(o);
  const SqlPlan plan = planSql(schema, w.dialect(), o.quoteAll);
  w.keepCase(plan.keepCase);
  if (!crud) return createStatements(schema, plan, w);
  std::string out;
  // Notes tied to a foreign key do not appear here, as plan.comments takes only the table's own
  // notes when given just a table id.
  for (const PlannedTable& t : plan.tables) {
    const CrudStatements c = crudStatements(t, w);
    if (!out.empty()) out += "\n";
    // The table's own name comes last, right above its statements.
    out += plan.comments(t.model->id) + SqlWriter::commentLine(t.model->name) + c.select + c.insert + c.update + c.remove;
  }
  return out;
}

} // namespace kestrova
