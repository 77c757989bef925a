// The DDL import through the real core in JavaScriptCore: the facade's imports.ddl reads a dump
// with Korean names, the edit importParsed places it through the server's executor, and one undo
// step takes the whole placement back.
#include "RealCoreSupport.h"

#include "ModelBuilder.h"

using namespace RealCore;

namespace {

// Follows one dump from text to diagram and back. The engine's answer to the text holds counts for
// the user and a parsed part, which goes unchanged into the edit that places it on the ER diagram;
// the model is exported before, after and once more after an undo. The dump is made to mislead a
// simple reader: it has psql commands, a semicolon inside a quoted default, and a COPY row whose
// data looks like a CREATE TABLE statement.
const char* const kDump = R"sql(--
-- PostgreSQL database dump
--
\restrict k9
SET client_encoding = 'UTF8';
CREATE TABLE public."선반" (
    id integer NOT NULL,
    "이름" character varying(40) NOT NULL
);
CREATE SEQUENCE public."선반_id_seq" AS integer START WITH 1 INCREMENT BY 1 CACHE 1;
ALTER SEQUENCE public."선반_id_seq" OWNED BY public."선반".id;
CREATE TABLE public.slot (shelf_id integer NOT NULL, pos integer NOT NULL, note text DEFAULT 'a; b'::text);
COPY public.slot (shelf_id, pos, note) FROM stdin;
1	1	CREATE TABLE nope (x int);
\.
ALTER TABLE ONLY public."선반" ALTER COLUMN id SET DEFAULT nextval('public."선반_id_seq"'::regclass);
ALTER TABLE ONLY public."선반" ADD CONSTRAINT "선반_pkey" PRIMARY KEY (id);
ALTER TABLE ONLY public.slot ADD CONSTRAINT slot_pkey PRIMARY KEY (shelf_id, pos);
ALTER TABLE ONLY public.slot ADD CONSTRAINT slot_shelf_id_fkey FOREIGN KEY (shelf_id) REFERENCES public."선반"(id) ON DELETE CASCADE;
\unrestrict k9
)sql";

} // namespace

TEST(RealCoreDdl, ReadsADumpAndPlacesItAsOneUndoStep) {
  const auto engine = start();
  ASSERT_TRUE(engine);
  ASSERT_TRUE(CoreTest::wait(engine->open(sampleFile(), QStringLiteral("shop.vpp"))).value.has_value());
  kestrova::EditServer server(read(sampleFile()));
  Member member(*engine, server);

  const auto answer = need(CoreTest::wait(engine->group(QStringLiteral("imports"), QStringLiteral("ddl"), {QString::fromUtf8(kDump)})), "ddl");
  ASSERT_TRUE(answer && *answer);
  // From here on `read` names this answer and hides the function that reads a file, so the server
  // had to be built earlier.
  const kestrova::Json read = kestrova::Json::parse((*answer)->toStdString());
  // 선반 and slot; the "nope" in the COPY row is data, so the count is 2 and not 3.
  EXPECT_EQ(read["tables"], 2);
  EXPECT_EQ(read["foreignKeys"], 1);
  EXPECT_EQ(read["dialectLabel"], "PostgreSQL");
  EXPECT_EQ(read["names"], kestrova::Json::parse(R"(["선반","slot"])"));

  const kestrova::Model before = member.exported();
  const std::string er = kestrova::erDiagram(before);
  const auto placed = member.edit(QStringLiteral("importParsed"), {er, read["parsed"]});
  ASSERT_TRUE(placed);
  const kestrova::Model after = member.exported();
  const std::string shelf = kestrova::elementNamed(after, "DBTable", "선반");
  ASSERT_NE(shelf, "");
  // In the model and on the diagram as well: an element without a shape would fail here.
  EXPECT_NE(kestrova::shapeOf(after, shelf), "");
  // The column must belong to the new table, not merely exist under its Korean name.
  EXPECT_EQ(kestrova::text(*after.elements.find(kestrova::elementNamed(after, "DBColumn", "이름")), "parent"), shelf);

  ASSERT_TRUE(member.step(false));
  EXPECT_TRUE(member.exported() == before);
}
