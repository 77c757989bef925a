#pragma once
// A small project for the edits of the element forms and the table sheet: a table with an index
// to be, a relationship, a class with two attributes and two operations, a sequence and a REST
// resource. Shared by the core's tests and the tests that run its SQL and OpenAPI for real.
#include "ModelBuilder.h"
#include "SessionMember.h"

namespace kestrova::formedits {

struct Project {
  Model model;
  std::string account, login, fk, email, nick, loginId, accountLogin;
  std::string invoice, number, issued, total, send;
  std::string sequence, resource;
};

inline Project project() {
  ModelBuilder b("폼 편집", "PostgreSQL");
  Project p;
  const std::string root = b.model("모델");
  b.diagram("ERDiagram", "ER", root);
  auto column = [](const std::string& name, int type, std::optional<long long> length, bool pk) {
    ColumnSpec c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.pk = pk;
    c.nullable = !pk;
    return c;
  };
  p.login = b.table(root, "login", {column("id", 2, {}, true)});
  p.account = b.table(root, "account", {column("id", 2, {}, true), column("email", 27, 200, false), column("nick", 27, 40, false)});
  p.fk = b.foreignKey(p.login, p.account);
  const auto accountColumns = b.columnsOf(p.account);
  p.email = accountColumns[1];
  p.nick = accountColumns[2];
  p.accountLogin = accountColumns.back();
  p.loginId = b.columnsOf(p.login)[0];
  p.invoice = b.element("Class", root, "Invoice");
  p.number = b.element("Attribute", p.invoice, "number", {{"dataType", "String"}, {"visibility", "private"}, {"multiplicity", ""}});
  p.issued = b.element("Attribute", p.invoice, "issued", {{"dataType", "Date"}, {"visibility", "private"}, {"multiplicity", ""}});
  p.total = b.element("Operation", p.invoice, "total", {{"returnType", "Money"}, {"visibility", "public"}, {"parameters", Json::array()}});
  p.send = b.element("Operation", p.invoice, "send", {{"returnType", ""}, {"visibility", "public"}, {"parameters", Json::array()}});
  p.sequence = b.element("DBSequence", root, "invoice_seq", {{"start", 1}, {"increment", 1}});
  p.resource = b.element("RestResource", root, "invoices", {{"method", "GET"}, {"uri", "/invoices"}, {"summary", ""}});
  p.model = b.built();
  return p;
}

// The member with a look at the records it holds.
struct Member : SessionMember {
  using SessionMember::SessionMember;
  const Json& record(const std::string& id) const { return *session.model().elements.find(id); }
};

// The project after the edits a user makes in the forms and the table sheet: a unique index on
// account.email, every option of the sequence, and the REST resource turned into a POST on
// /invoices/{id}. Each edit run by the executor.
inline Model edited(const Project& p) {
  Member m(p.model);
  m.run("addIndex", {p.account, {{"name", ""}, {"kind", "unique"}, {"columns", {p.email}}}});
  for (const Json& change : {Json{{"start", "100"}}, Json{{"minValue", "10"}}, Json{{"maxValue", "100000"}},
                             Json{{"cache", "20"}}, Json{{"cycle", 1}}, Json{{"increment", "5"}}})
    m.run("setDbSequence", {p.sequence, change});
  m.run("setRestResource", {p.resource, {{"method", "POST"}}});
  m.run("setRestResource", {p.resource, {{"uri", "/invoices/{id}"}}});
  m.run("setRestResource", {p.resource, {{"summary", "청구서 보내기"}}});
  return m.server.model();
}

} // namespace kestrova::formedits
