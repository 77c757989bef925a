#pragma once
// A member's window on one server project, reduced to what the edit road needs: the real client,
// the native core holding the opened project, and the revision it has applied. Edits go through
// /ops and their answers into the core in revision order: when the answer is not the next
// revision, the changes of others in between are caught up first, as the live channel does.
#include "Await.h"

#include "KestrovaServer/KestrovaClient.h"

#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "Session.h"

#include <memory>
#include <string>

inline kestrova::Json parsed(const QByteArray& bytes) { return kestrova::Json::parse(bytes.toStdString()); }

inline kestrova::Model modelOfBytes(const QByteArray& bytes) {
  kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return kestrova::readProject(db, "project.vpp").model;
}

struct ProjectMember {
  std::shared_ptr<KestrovaClient> client;
  QString projectId;
  std::string clientId;
  kestrova::Session session;
  long long applied = 0;
  QStringList access;

  ProjectMember(std::shared_ptr<KestrovaClient> c, QString id, std::string cid)
      : client(std::move(c)), projectId(std::move(id)), clientId(std::move(cid)) {
    open();
  }

  void open() {
    const ProjectFile file = await(client->projectFile(projectId));
    kestrova::NativeSqlDb db(std::vector<uint8_t>(file.bytes().begin(), file.bytes().end()));
    session.open(db, "project.vpp");
    applied = file.revision();
    access = file.access();
  }

  // Applies every change after `applied` up to (not including) `before`.
  void catchUp(long long before = LLONG_MAX) {
    const kestrova::Json data = parsed(await(client->changes(projectId, applied)));
    if (data.at("reload").get<bool>()) {
      open();
      return;
    }
    for (const kestrova::Json& item : data.at("items")) {
      const long long revision = item.at("revision");
      if (revision >= before) break;
      session.applyRemote({{"revision", revision}, {"change", item}});
      applied = revision;
    }
  }

  // Takes the answer to one of this member's bodies into the core.
  kestrova::Json take(const kestrova::Json& answer, bool step) {
    const long long revision = answer.at("revision");
    if (revision > applied + 1) catchUp(revision);
    const kestrova::Json out = step ? session.adopt(answer) : session.applyAnswer(answer);
    applied = std::max(applied, revision);
    return out;
  }

  std::string body(const std::string& op, const kestrova::Json& args) { return session.opBody(op, args, clientId); }
  QCoro::Task<QByteArray> send(const std::string& body) {
    return client->op(projectId, QByteArray::fromStdString(body));
  }

  kestrova::Json edit(const std::string& op, const kestrova::Json& args) {
    return take(parsed(await(send(body(op, args)))), false);
  }

  // Undo (forward false) or redo through /changes; false when there is nothing to step.
  bool step(bool forward) {
    const kestrova::Json stepped = session.stepBack(forward, applied, clientId);
    if (stepped.is_null()) return false;
    const QByteArray answer = await(client->changes(projectId, QByteArray::fromStdString(stepped.at("body").get<std::string>())));
    take(parsed(answer), true);
    return true;
  }

  kestrova::Model serverModel() const { return modelOfBytes(await(client->projectFile(projectId)).bytes()); }
};

