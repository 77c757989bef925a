#pragma once
// One member's core on a project in a test, its edits run by a server in miniature (EditServer)
// as the real server runs them.
#include "EditServer.h"
#include "ModelBuilder.h"
#include "NativeSql.h"

namespace kestrova {

struct SessionMember {
  EditServer server;
  Session session;
  explicit SessionMember(const Model& model, const std::string& fileName = "member.vpp") : server(model) {
    NativeSqlDb db(projectBytes(model));
    session.open(db, fileName);
  }
  Json run(const std::string& op, const Json& args) { return session.applyAnswer(server.post(session.opBody(op, args, "k"))); }
  // Undo of this member's last edit, through the server; false when there is nothing to undo.
  bool undo() {
    const Json stepped = session.stepBack(false, server.revision(), "k");
    if (stepped.is_null()) return false;
    session.adopt(server.post(stepped["body"]));
    return true;
  }
};

} // namespace kestrova
