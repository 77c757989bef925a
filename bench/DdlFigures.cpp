// The DDL import: a 1,000-table schema dump in the form pg_dump writes read natively and through
// the bridge, a 50 MB dump whose rows the reader passes over, and the placement of 1,000 tables
// with 3,000 foreign keys by the native executor, as the server runs it; the largest real schema of
// the round-trip tests read through the bridge as the import sheet reads it, and its round trip
// (read, placed, written for each dialect) natively.
#include "BenchSupport.h"

#include "DdlRead.h"
#include "Executor.h"
#include "ModelBuilder.h"
#include "Rows.h"
#include "SqlGenerator.h"
#include "SqlSchema.h"

#include <fstream>
#include <sstream>
#include <string>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

using kestrova::Json;

// Tables of eight columns, a serial key each, three foreign keys per table after the third.
std::string schemaDump(int tables) {
  std::string out = "--\n-- PostgreSQL database dump\n--\n\n\\restrict bench\n\nSET statement_timeout = 0;\n"
                    "SELECT pg_catalog.set_config('search_path', '', false);\n\n";
  const auto t = [](int i) { return "t" + std::to_string(i); };
  for (int i = 0; i < tables; ++i) {
    out += "CREATE TABLE public." + t(i) + " (\n    id integer NOT NULL,\n    name character varying(80) NOT NULL,\n"
           "    note text DEFAULT 'a; b'::text,\n    total numeric(12,2),\n    created timestamp with time zone DEFAULT now(),\n"
           "    a_id integer,\n    b_id integer,\n    c_id integer\n);\n\nALTER TABLE public." + t(i) + " OWNER TO bench;\n\n"
           "COMMENT ON TABLE public." + t(i) + " IS 'Table " + std::to_string(i) + "; generated';\n\n"
           "CREATE SEQUENCE public." + t(i) + "_id_seq\n    AS integer\n    START WITH 1\n    INCREMENT BY 1\n    CACHE 1;\n\n"
           "ALTER SEQUENCE public." + t(i) + "_id_seq OWNED BY public." + t(i) + ".id;\n\n";
  }
  for (int i = 0; i < tables; ++i)
    out += "ALTER TABLE ONLY public." + t(i) + " ALTER COLUMN id SET DEFAULT nextval('public." + t(i) + "_id_seq'::regclass);\n\n";
  for (int i = 0; i < tables; ++i)
    out += "ALTER TABLE ONLY public." + t(i) + "\n    ADD CONSTRAINT " + t(i) + "_pkey PRIMARY KEY (id);\n\n";
  for (int i = 3; i < tables + 3; ++i) {
    const int child = i % tables;
    int k = 0;
    for (const char* column : {"a_id", "b_id", "c_id"})
      out += "ALTER TABLE ONLY public." + t(child) + "\n    ADD CONSTRAINT " + t(child) + "_" + column + "_fkey FOREIGN KEY (" +
             column + ") REFERENCES public." + t((child + 1 + k++ * 7) % tables) + "(id) ON DELETE CASCADE;\n\n";
  }
  return out + "\\unrestrict bench\n";
}

// The schema dump followed by COPY rows holding ";" until the text is `bytes` long.
std::string fullDump(const std::string& schema, std::size_t bytes) {
  std::string out = schema;
  out.reserve(bytes + 4096);
  for (int table = 0; out.size() < bytes; ++table) {
    out += "COPY public.t" + std::to_string(table % 1000) + " (id, name, note) FROM stdin;\n";
    for (int row = 0; row < 10000 && out.size() < bytes; ++row)
      out += std::to_string(row) + "\tname; " + std::to_string(row) + "\tCREATE TABLE x (y int); -- not SQL\n";
    out += "\\.\n\n";
  }
  return out;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Read, placed on an empty ER diagram by the import edit, and written out in the three dialects.
std::size_t roundTrip(const std::string& text) {
  const Json answer = kestrova::readDdl(text);
  kestrova::ModelBuilder b("round trip");
  const std::string diagram = b.diagram("ERDiagram", "all", b.model("m"));
  kestrova::Model model = b.built();
  const Json change = kestrova::execute(model, {{"op", "importParsed"}, {"args", {diagram, answer["parsed"]}}, {"ids", "rt-1"}});
  kestrova::applyRows(model, change["rows"]);
  const kestrova::SqlSchema schema = kestrova::readSchema(model, kestrova::SqlScope::project());
  std::size_t written = 0;
  for (const char* dialect : {"postgresql", "mysql", "oracle"})
    written += kestrova::sqlDocument(schema, dialect, false, false, "colon").size();
  return written;
}

} // namespace

QCoro::Task<void> ddlFigures(CoreEngine& engine) {
  {
    // Zabbix's MySQL schema: 173 tables, 226 foreign keys, the largest of the real schemas.
    const std::string real = fileText(std::string(KESTROVA_SQL_SCHEMAS) + "/zabbix.mysql.sql");
    const QString realText = QString::fromStdString(real);
    auto imported = Bench::medianOf(5, [&] { return engine.group(QStringLiteral("imports"), QStringLiteral("ddl"), {realText}); });
    print("core.ddl_import_ms", co_await imported);
    std::vector<double> trips;
    for (int i = 0; i < 5; ++i) {
      const auto start = Clock::now();
      if (roundTrip(real) == 0) throw std::runtime_error("the round trip wrote nothing");
      trips.push_back(msSince(start));
    }
    print("core.ddl_round_trip_ms", Bench::median(trips));
  }

  const std::string dump = schemaDump(1000);
  std::vector<double> reads;
  Json read;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    read = kestrova::readDdl(dump);
    reads.push_back(msSince(start));
  }
  print("core.ddl_read_native_ms", Bench::median(reads));

  const QString text = QString::fromStdString(dump);
  auto bridged = Bench::medianOf(5, [&] { return engine.group(QStringLiteral("imports"), QStringLiteral("ddl"), {text}); });
  print("core.ddl_read_ms", co_await bridged);

  const std::string full = fullDump(dump, 50u << 20);
  auto start = Clock::now();
  const Json skimmed = kestrova::readDdl(full);
  print("core.ddl_skip_mb_s", static_cast<double>(full.size()) / (1 << 20) / (msSince(start) / 1000.0));
  if (skimmed["tables"] != 1000) throw std::runtime_error("the 50 MB dump did not read as 1,000 tables");

  kestrova::ModelBuilder b("import bench");
  const std::string diagram = b.diagram("ERDiagram", "all", b.model("m"));
  const kestrova::Model model = b.built();
  if (read["tables"] != 1000 || read["foreignKeys"] != 3000) throw std::runtime_error("the schema dump read wrong");
  const Json body = {{"op", "importParsed"}, {"args", {diagram, read["parsed"]}}, {"client", "mbench"},
                     {"seq", 1}, {"ids", "mbench-1"}};
  std::vector<double> imports;
  for (int i = 0; i < 3; ++i) {
    start = Clock::now();
    kestrova::execute(model, body);
    imports.push_back(msSince(start));
  }
  print("core.import_parsed_ms", Bench::median(imports));
}
