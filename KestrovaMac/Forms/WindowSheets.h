#pragma once
// The window's sheets part: the data of the specification sheets (a foreign key's, a table's) and
// of the SQL generation sheet, asked of the core. The sheets' state (which one shows what) stays
// the window's dialog state; this part fills it. Made by the composition root and held by the
// window model, which forwards to it.
#include "Window/WindowParts.h"

class WindowSheets final : public WindowSheetsPart {
public:
  explicit WindowSheets(AppModel& model);

  QCoro::Task<void> openSpec(QString id) override;
  QCoro::Task<void> refreshTableSpec() override;
  QCoro::Task<void> generateSqlFor(QStringList ids) override;
  QCoro::Task<std::optional<JSONValue::Object>> generateSql(QStringList tables,
                                                            std::optional<JSONValue::Object> options) override;

private:
  AppModel& model_;
};
