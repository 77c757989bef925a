/*
 * Measures, inside this process, how fast the server answers member searches, the administrators'
 * member list, the download of a project shared by one diagram, and the list of a project's
 * shares. One App on a fresh data folder serves all four stages, which build on each other: the
 * shares go to members created at the start, and the last stage lists the project stored for the
 * third. Requests are stamped from the same benchClock that the App reads, so both sides agree on
 * the time however far it is moved. A wrong status or result throws, and the later figures are not
 * printed.
 */
#include "ShareBench.h"

#include "App.h"
#include "BenchCaller.h"
#include "AuthRoutes.h"
#include "Database.h"
#include "../tests/SealedRequest.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace http = boost::beast::http;

using Caller = BenchCaller;

// The bench moves the server's benchClock itself, so the member search's pace never stops it.
std::int64_t benchClock = 1'700'000'000'000;

// One sealed request through the App's whole handling; answers the milliseconds and the opened body.
double timed(server::App& app, const Caller& who, http::verb method, const std::string& path,
             const std::optional<std::string>& body = std::nullopt, std::string* opened = nullptr) {
  // Sealing happens before the clock starts and opening after it stops, so only the App's handling
  // is measured.
  const SealedRequest req = sealedRequest(who.token, who.key, method, path, benchClock, body);
  const auto start = std::chrono::steady_clock::now();
  const server::HttpReply res = app.handle(req.http);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (res.result_int() != 200) throw std::runtime_error(path + " answered " + std::to_string(res.result_int()));
  if (opened) {
    // The reply is bound to the request's nonce, the status and these three headers, so a
    // difference in one of them makes the opening fail. A header the reply lacks reads as empty.
    const auto text = Wire::open(who.key, res.body(),
                                 Wire::replyAad(req.nonce, res.result_int(), std::string(res["x-kestrova-type"]),
                                                std::string(res["x-kestrova-revision"]), std::string(res["x-kestrova-access"])));
    if (!text) throw std::runtime_error(path + ": the reply did not open");
    *opened = *text;
  }
  return ms;
}

// Sorts its own copy and picks by rank without interpolating: 15 values at 0.5 give index 7, the
// middle one. The cap keeps p = 1 on the last value; values must not be empty.
double at(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(double(values.size()) * p))];
}

// 1,000 tables on one diagram, the first 40 of them (with the relationships among them) on a second.
kestrova::Model partProject(std::string& part) {
  kestrova::ModelBuilder b("Part bench");
  const std::string root = b.model("Generated");
  const std::string all = b.diagram("ERDiagram", "All tables", root);
  part = b.diagram("ERDiagram", "Forty tables", root);
  const std::vector<kestrova::ColumnSpec> columns{{"id", 27, {}, {}, true, false}, {"name"}, {"note"}, {"amount"}, {"created_at"}, {"flag"}};
  std::vector<std::string> tables, onAll, onPart;
  for (int i = 0; i < 1000; ++i) tables.push_back(b.table(root, "t" + std::to_string(i), columns));
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // A grid of 40 per row, counted in whole numbers: table 41 has column 1 and row 1, so it lands
    // at 300, 300. The second diagram uses 8 per row.
    onAll.push_back(b.placeTable(all, tables[i], 40 + double(i % 40) * 260, 40 + double(i / 40) * 260));
    if (i < 40) onPart.push_back(b.placeTable(part, tables[i], 40 + double(i % 8) * 260, 40 + double(i / 8) * 260));
  }
  for (std::size_t i = 1; i < tables.size(); ++i) {
    // The keys form a binary tree: table 39 refers to table 19. A parent's index is always below
    // its child's, so for i < 40 both ends already stand on the second diagram and onPart[parent]
    // is in range.
    const std::size_t parent = (i - 1) / 2;
    const std::string fk = b.foreignKey(tables[parent], tables[i]);
    b.line(all, fk, onAll[parent], onAll[i]);
    if (i < 40) b.line(part, fk, onPart[parent], onPart[i]);
  }
  return b.built();
}

} // namespace

void printShareFigures(const std::filesystem::path& data) {
  server::Options options;
  options.data = data;
  server::App app(options, [] { return benchClock; });
  server::Member owner, grantee, admin;
  std::vector<server::Member> members;
  {
    // One transaction covers all 10,003 members instead of one for each. The block ends it and
    // releases the lock before the sessions are made.
    auto lock = app.db().lock();
    server::Transaction t(app.db());
    owner = app.members().create("owner@example.com", "Owner", "MEMBER", "h");
    grantee = app.members().create("grantee@example.com", "Grantee", "MEMBER", "h");
    admin = app.members().create("admin@example.com", "Admin", "ADMIN", "h");
    for (int i = 0; i < 10'000; ++i) {
      char n[16];
      // Padding makes every number start with 0, so "m0" is a prefix of all 10,000 of these logins
      // and "m0123" of just ten.
      std::snprintf(n, sizeof n, "%05d", i);
      members.push_back(app.members().create("m" + std::string(n) + "@example.com", "Member " + std::string(n), "MEMBER", "h"));
    }
    t.commit();
  }
  const Caller ownerCall = benchSession(app, owner);
  const Caller granteeCall = benchSession(app, grantee);

  // Member search: prefixes of login ids and parts of names, found or not.
  const char* queries[] = {"m0", "m01", "m012", "m0123", "ber 0", "ber 12", "r 99", "xyz", "gr", "own", "%25", "ab"};
  std::vector<double> search;
  for (int i = 0; i < 600; ++i) {
    // At most 50 searches share one clock value; the 600 searches move it 12 times.
    if (i % 50 == 0) benchClock += 61'000;
    search.push_back(timed(app, ownerCall, http::verb::get, std::string("/members?q=") + queries[i % std::size(queries)]));
  }
  std::printf("server.member_search_ms %.2f\n", at(search, 0.99));

  // The administrators' page of members with its counts, searched the same ways.
  const Caller adminCall = benchSession(app, admin);
  std::vector<double> adminList;
  for (int i = 0; i < 240; ++i) {
    adminList.push_back(timed(app, adminCall, http::verb::get, std::string("/admin/members?limit=20&q=") + queries[i % std::size(queries)]));
  }
  std::printf("server.admin_members_ms %.2f\n", at(adminList, 0.5));

  // The one-diagram file.
  std::string partDiagram;
  const kestrova::Model model = partProject(partDiagram);
  server::NewProject p;
  p.ownerId = owner.id;
  p.name = "part bench";
  p.snapshot = server::projectFileBytes(model);
  p.records = 1;
  const std::string id = app.projects().create(p);
  // This share names partDiagram, while the later ones pass an empty string there.
  app.projects().share(id, {grantee.id, partDiagram, true, false, false, false, false, benchClock});
  std::vector<double> part;
  std::string file;
  for (int i = 0; i < 15; ++i) part.push_back(timed(app, granteeCall, http::verb::get, "/projects/" + id + "/vpp", std::nullopt, &file));
  kestrova::NativeSqlDb db(std::vector<std::uint8_t>(file.begin(), file.end()));
  // Checks the last download, since each call overwrites file: a whole project would hold two
  // diagrams.
  if (kestrova::readProject(db, "part.vpp").model.diagrams.size() != 1) throw std::runtime_error("the part file is not one diagram");
  std::printf("server.part_file_ms %.1f\n", at(part, 0.5));

  // Listing 200 shares.
  for (int i = 0; i < 199; ++i) app.projects().share(id, {members[std::size_t(i)].id, "", true, false, false, false, false, benchClock + i});
  std::vector<double> list;
  std::string listed;
  for (int i = 0; i < 300; ++i) list.push_back(timed(app, ownerCall, http::verb::get, "/projects/" + id + "/shares", std::nullopt, &listed));
  if (Wire::readEnvelope(listed).data["items"].size() != 200) throw std::runtime_error("the list does not hold 200 shares");
  std::printf("server.shares_ms %.2f\n", at(list, 0.99));
}
