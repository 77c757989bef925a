#include "Executor.h"

#include "ChangeCheck.h"
#include "Clipboard.h"
#include "CoreError.h"
#include "EditRules.h"
#include "Format.h"
#include "Ops.h"
#include "Rows.h"
#include "TextRules.h"
#include "Tx.h"
#include "Words.h"

#include <cctype>
#include <cstdlib>

namespace kestrova {

const OpTable& operations() {
  static const OpTable table = [] {
    OpTable t;
    addGeometryOps(t);
    addNamingOps(t);
    addDiagramOps(t);
    addColumnOps(t);
    addCreateOps(t);
    addDeleteOps(t);
    addElementOps(t);
    addMemberOps(t);
    addSequenceOps(t);
    addFieldOps(t);
    addTidyOps(t);
    addDocOps(t);
    addProjectOps(t);
    addImportOps(t);
    addApiImportOps(t);
    // Clip data and shape formats.
    addClipboardOps(t);
    addFormatOps(t);
    addPlaceOps(t);
    addApiSyncOps(t);
    return t;
  }();
  return table;
}

double approximateWidth(const std::string& font, const std::string& text) {
  double size = 10;
  const auto px = font.find("px");
  if (px != std::string::npos) {
    size_t start = px;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(font[start - 1])) || font[start - 1] == '.')) --start;
    if (start < px) size = std::atof(font.substr(start, px - start).c_str());
  }
  size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80; // count code points, not bytes
  return 0.6 * size * static_cast<double>(chars);
}

namespace {

// An undo or redo step: rows the client worked out from its own history. They are run through an
// edit of their own, so that they keep the model whole by the same rules as every operation.
Json runRows(const Model& model, const Json& body) {
  const Json& rows = body.contains("rows") ? body["rows"] : Json();
  checkRows(rows);
  const Json step = body.value("step", Json());
  if (step != "undo" && step != "redo") throw CoreError(L("되돌리기 요청의 방향이 잘못되었습니다"));
  const Json label = body.value("label", Json(""));
  if (!label.is_string()) throw CoreError(L("편집 요청의 형식이 잘못되었습니다"));
  checkWrittenRows(model, body, rows);
  Json change = {{"rows", rows}, {"label", label}, {"step", step}};
  if (body.contains("client")) change["client"] = body["client"];
  if (body.contains("seq")) change["seq"] = body["seq"];
  return change;
}

Json run(const Model& model, const Json& body) {
  if (!body.is_object() || !body.contains("op") || !body["op"].is_string())
    throw CoreError(L("편집 요청의 형식이 잘못되었습니다"));
  if (body.contains("args") && !body["args"].is_array()) throw CoreError(L("편집 요청의 인자가 목록이 아닙니다"));
  if (body.contains("ids") && !(body["ids"].is_string() && isMadeId(body["ids"].get_ref<const std::string&>(), kMaxIdPrefixLength)))
    throw CoreError(L("편집 요청의 ids 가 올바르지 않습니다: 영문자, 숫자, _ 로 된 낱말을 - 로 이은 것이어야 합니다"));
  const std::string op = body["op"];
  if (op == "$rows") return runRows(model, body);
  const auto it = operations().find(op);
  if (it == operations().end()) throw CoreError(L("알 수 없는 작업입니다: {0}", {op}));
  Tx tx(model, body);
  it->second.run(tx);
  checkChange(tx);
  return tx.change();
}

} // namespace

void checkWrittenRows(const Model& model, const Json& body, const Json& rows) {
  Tx tx(model, body);
  for (const Json& r : rows) {
    const std::string& t = r["t"].get_ref<const std::string&>();
    if (t == "meta") continue;
    const TableId table = *tableByName(t);
    const std::string& k = r["k"].get_ref<const std::string&>();
    const std::string& id = r["id"].get_ref<const std::string&>();
    if (k == "ins") tx.insert(table, r["row"]);
    else if (k == "del") tx.remove(table, id);
    else if (tx.get(table, id)) tx.update(table, id, r["set"], r.value("unset", Json::array()));
  }
  checkChange(tx);
}

Json execute(const Model& model, const Json& body) {
  try {
    Json change = run(model, body);
    // Every text the change carries (values, field names, meta, undo rows, its label) must be one
    // the project file can keep: a NUL would make the project impossible to write, so it never
    // reaches the model.
    if (!textsAllowed(change))
      throw CoreError(L("글에 NUL 문자(U+0000)가 있어 편집하지 않았습니다: 이 문자는 프로젝트에 저장할 수 없습니다"));
    return change;
  } catch (const Json::exception&) {
    // A value of the wrong kind somewhere deep in the body: refused like any other malformed body.
    throw CoreError(L("편집 요청의 형식이 잘못되었습니다"));
  }
}

void dryRun(const Model& model, const Json& body) {
  const auto it = body.is_object() && body.contains("op") && body["op"].is_string()
                      ? operations().find(body["op"].get<std::string>())
                      : operations().end();
  if (it == operations().end() || !it->second.check) {
    execute(model, body);
    return;
  }
  try {
    Tx tx(model, body);
    it->second.check(tx);
  } catch (const Json::exception&) {
    throw CoreError(L("편집 요청의 형식이 잘못되었습니다"));
  }
}

} // namespace kestrova
