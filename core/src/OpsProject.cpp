// Project settings: which databases the project uses and which of them is its default.
#include "NewProject.h"
#include "Ops.h"

namespace kestrova {
namespace {

// A whole number argument within [low, high); refused otherwise.
long long wholeArg(const Tx& tx, size_t i, long long low, long long high) {
  const Json& args = tx.args();
  if (i >= args.size() || !args[i].is_number_integer()) refuse(L("데이터베이스 설정이 올바르지 않습니다"));
  const long long v = args[i].get<long long>();
  if (v < low || v >= high) refuse(L("데이터베이스 설정이 올바르지 않습니다"));
  return v;
}

// [mask, default flag]: the default decides the project's types and DDL, so it must be one of
// the three dialects; the mask keeps every bit it is given (bits of dialects added later too).
void setProjectDatabases(Tx& tx) {
  const long long mask = wholeArg(tx, 0, 0, 1LL << 31);
  const long long flag = wholeArg(tx, 1, 0, 1LL << 31);
  const auto dialect = dialectOfFlag(flag);
  if (!dialect) refuse(L("알 수 없는 기본 데이터베이스입니다: {0}", {std::to_string(flag)}));
  tx.setMeta("databases", mask);
  tx.setMeta("database", *dialect);
  tx.setLabel(L("데이터베이스 설정"));
}

} // namespace

void addProjectOps(OpTable& ops) { ops["setProjectDatabases"] = {setProjectDatabases}; }

} // namespace kestrova
