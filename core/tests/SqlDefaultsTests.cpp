// Defaults read from one database's DDL, written for another: in the target's own words, or left
// out with the reason, never as SQL the target refuses.
#include "DdlRead.h"
#include "SqlDefaults.h"
#include "SqlDialect.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(SqlDefaults, EachDefaultIsWrittenInTheTargetsWords) {
  const struct {
    const char* dialect;
    int code;
    const char* value;
    const char* written; // nullptr: left out
  } cases[] = {
      // PostgreSQL's casts and now() where the target has none.
      {"mysql", 27, "''::character varying", "''"},
      {"mysql", 27, "'active'::character varying(20)", "'active'"},
      {"oracle", 27, "'x'::text", "'x'"},
      {"mysql", 3, "'0'::smallint", "'0'"},
      {"mysql", 12, "now()", "CURRENT_TIMESTAMP"},
      {"oracle", 11, "NOW ( )", "CURRENT_TIMESTAMP"},
      {"mysql", 27, "'it''s ::text now()'::text", "'it''s ::text now()'"},
      {"postgresql", 27, "''::character varying", "''::character varying"},
      {"postgresql", 12, "now()", "now()"},
      // MariaDB's spelling where the others take only the bare word.
      {"postgresql", 11, "current_timestamp()", "CURRENT_TIMESTAMP"},
      {"oracle", 11, "current_timestamp()", "CURRENT_TIMESTAMP"},
      {"mysql", 29, "current_timestamp()", "current_timestamp()"},
      {"postgresql", 11, "CURRENT_TIMESTAMP(3)", "CURRENT_TIMESTAMP(3)"},
      // Truth as each database spells it.
      {"postgresql", 8, "0", "FALSE"},
      {"postgresql", 8, "b'1'", "TRUE"},
      {"mysql", 8, "'f'", "FALSE"},
      {"mysql", 8, "true", "TRUE"},
      {"oracle", 8, "'t'::boolean", "1"},
      // Sequences: kept where the schema writes the sequence, else left out.
      {"postgresql", 2, "nextval('public.users_seq'::regclass)", "nextval('public.users_seq'::regclass)"},
      {"oracle", 2, "nextval('users_seq'::regclass)", "users_seq.NEXTVAL"},
      {"postgresql", 2, "nextval('gone_seq'::regclass)", nullptr},
      {"mysql", 2, "nextval('users_seq'::regclass)", nullptr},
      // What the target has no words for.
      {"postgresql", 11, "'0000-00-00 00:00:00'", nullptr},
      {"oracle", 9, "'0000-00-00'", nullptr},
      {"mysql", 11, "'0000-00-00 00:00:00'", "'0000-00-00 00:00:00'"},
      {"mysql", 19, "gen_random_uuid()", nullptr},
      {"oracle", 11, "timezone('utc'::text, now())", nullptr},
      {"postgresql", 19, "uuid()", nullptr},
      {"postgresql", 19, "gen_random_uuid()", "gen_random_uuid()"},
      {"mysql", 2, "42", "42"},
  };
  const auto known = [](const std::string& name) { return name == "users_seq"; };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dialect) + " " + c.value);
    const WrittenDefault w = defaultFor(sqlDialect(c.dialect), c.code, c.value, known);
    if (c.written) {
      ASSERT_TRUE(w.text) << w.why;
      EXPECT_EQ(*w.text, c.written);
    } else {
      EXPECT_FALSE(w.text) << *w.text;
      EXPECT_FALSE(w.why.empty());
    }
  }
}

// A sequence created apart, that one column draws its default from, makes that column count by
// itself, so the regenerated schema still numbers its rows; a sequence two columns share is left as
// the defaults say, with a warning.
TEST(SqlDefaults, SequencesOfOneColumnBecomeCountingColumns) {
  const Json answer = readDdl(
      "CREATE SEQUENCE users_seq START WITH 1 INCREMENT BY 1;\n"
      "CREATE TABLE users (user_id integer DEFAULT nextval('users_seq'::text) PRIMARY KEY, name text);\n"
      "CREATE SEQUENCE shared_seq;\n"
      "CREATE TABLE a (id bigint DEFAULT nextval('shared_seq'::regclass) NOT NULL);\n"
      "CREATE TABLE b (id bigint DEFAULT nextval('shared_seq'::regclass) NOT NULL);\n");
  const Json& tables = answer["parsed"]["tables"];
  ASSERT_EQ(tables.size(), 3u);
  const Json& id = tables[0]["columns"][0];
  EXPECT_EQ(id["dataType"], 22) << id.dump();
  EXPECT_EQ(id.value("identity", false), true);
  EXPECT_FALSE(id.contains("default"));
  EXPECT_EQ(tables[1]["columns"][0]["default"], "nextval('shared_seq'::regclass)");
  EXPECT_EQ(answer["skipped"], 1); // the shared sequence, which is not imported
  bool warned = false;
  for (const Json& w : answer["warnings"]) warned = warned || w.get<std::string>().find("shared_seq") != std::string::npos;
  EXPECT_TRUE(warned) << answer["warnings"].dump();
}
