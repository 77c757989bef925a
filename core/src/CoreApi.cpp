/*
 * Turns a method name and a JSON array, both given as text, into a call on the one Session and
 * gives the answer back as JSON text. Apart from one import that reads its raw text, call and
 * callWithDoc end in runParsed, which tries opBody, then its own handler table, then queries(). On
 * these two paths a JSON type error leaves as a CoreError. The functions that take a database
 * handle stand outside this dispatch.
 */
#include "CoreApi.h"

#include "CoreError.h"
#include "EditRules.h"
#include "ProjectFile.h"
#include "Queries.h"
#include "Words.h"

#include <functional>
#include <map>

namespace kestrova {
namespace {

// i counts from zero while the message counts from one: a missing args[0] is reported as argument
// 1. The size test must come first, since indexing a const array past its end is undefined.
std::string textArg(const Json& args, size_t i) {
  if (i >= args.size() || !args[i].is_string()) throw CoreError(L("{0}번째 인자는 글이어야 합니다", {std::to_string(i + 1)}));
  return args[i].get<std::string>();
}

// An argument that carries JSON as text (argument lists, answers, change rows).
Json parsedArg(const Json& args, size_t i) { return parseEditText(textArg(args, i)); }

} // namespace

std::string CoreApi::open(SqlDb& db, const std::string& fileName) { return session_.open(db, fileName).dump(); }

void CoreApi::exportTo(SqlDb& db) const { session_.exportTo(db); }

std::string CoreApi::compare(SqlDb* past, const std::string& argsJson) {
  const Json args = parseEditText(argsJson);
  if (!args.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {"compare"}));
  if (!past) return comparePast(session_, nullptr, args).dump();
  // read lives only until this function returns, so a model that is to be held must be copied, as
  // holdComparison does.
  const ReadResult read = readProject(*past, "compare");
  return comparePast(session_, &read.model, args).dump();
}

namespace {

// A value of an unexpected kind met on the way: the caller sees the core's own refusal.
template <typename Run>
std::string refusingWrongKinds(const std::string& method, Run&& run) {
  // Only JSON library exceptions are reworded here; a CoreError thrown by run passes through with
  // its own message.
  try {
    return run();
  } catch (const Json::exception&) {
    throw CoreError(L("'{0}' 을(를) 처리하지 못했습니다: 값의 종류가 잘못되었습니다", {method}));
  }
}

} // namespace

std::string CoreApi::call(const std::string& method, const std::string& argsJson) {
  return refusingWrongKinds(method, [&] { return run(method, argsJson); });
}

std::string CoreApi::callWithDoc(const std::string& method, const std::string& argsJson, std::size_t at, std::string doc) {
  return refusingWrongKinds(method, [&] {
    Json args = parseEditText(argsJson);
    // at counts from zero: with two arguments, 1 is the last valid value and 2 is refused.
    if (!args.is_array() || at >= args.size() || !args[at].is_object())
      throw CoreError(L("'{0}' 의 인자가 잘못되었습니다", {method}));
    checkArgText(doc);
    // Stored as one JSON string, replacing any "doc" the object already had. The check above has
    // to precede the move, which leaves doc unspecified.
    args[at]["doc"] = std::move(doc);
    return runParsed(method, args);
  });
}

std::string CoreApi::run(const std::string& method, const std::string& argsJson) {
  // An ERwin model's tree is large and only walked once: no JSON tree is made of it.
  if (method == "imports.erwinRead") return readErwinText(session_, argsJson).dump();
  return runParsed(method, parseEditText(argsJson));
}

std::string CoreApi::runParsed(const std::string& method, const Json& args) {
  if (!args.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {method}));
  using Handler = std::function<Json(Session&, const Json&)>;
  // Built on first use and shared by every CoreApi, which works because the lambdas capture
  // nothing and get the session as a parameter.
  static const std::map<std::string, Handler> handlers = {
      {"markSaved", [](Session& s, const Json&) { return s.markSaved(); }},
      {"editState", [](Session& s, const Json&) { return s.editState(); }},
      {"diagrams", [](Session& s, const Json&) { return s.diagrams(); }},
      {"applyAnswer", [](Session& s, const Json& a) { return s.applyAnswer(parsedArg(a, 0)); }},
      {"applyRemote", [](Session& s, const Json& a) { return s.applyRemote(parsedArg(a, 0)); }},
      {"adopt", [](Session& s, const Json& a) { return s.adopt(parsedArg(a, 0)); }},
      {"imports.editCount", [](Session& s, const Json&) { return Json(s.editCount()); }},
      {"imports.group",
       [](Session& s, const Json& a) {
         if (a.size() < 2 || !a[0].is_number_integer() || !a[1].is_string())
           throw CoreError(L("'group' 의 인자가 잘못되었습니다"));
         s.groupLast(a[0].get<long long>(), a[1].get<std::string>());
         return Json(nullptr);
       }},
      {"imports.groupEdits",
       [](Session& s, const Json& a) {
         if (a.size() < 2 || !a[0].is_array() || !a[1].is_string()) throw CoreError(L("'group' 의 인자가 잘못되었습니다"));
         std::vector<std::string> edits;
         for (const Json& e : a[0])
           if (e.is_string()) edits.push_back(e.get<std::string>());
         return Json(s.groupEdits(edits, a[1].get<std::string>()));
       }},
      {"stepBack",
       [](Session& s, const Json& a) {
         // The size test asks for two because textArg checks the third itself. A fractional number
         // is accepted and cut toward zero, 2.7 becoming 2.
         if (a.size() < 2 || !a[0].is_boolean() || !a[1].is_number())
           throw CoreError(L("'stepBack' 의 인자가 잘못되었습니다"));
         return s.stepBack(a[0].get<bool>(), a[1].get<long long>(), textArg(a, 2));
       }},
  };
  // The body is already JSON text: handed on as written, not parsed and written again.
  if (method == "opBody") return session_.opBody(textArg(args, 0), parsedArg(args, 1), textArg(args, 2));
  // A name in both tables goes to the handler here, so a query under the same name would not run.
  const auto it = handlers.find(method);
  if (it != handlers.end()) return it->second(session_, args).dump();
  const auto q = queries().find(method);
  if (q == queries().end()) throw CoreError(L("알 수 없는 작업입니다: {0}", {method}));
  return q->second(session_, args).dump();
}

} // namespace kestrova
