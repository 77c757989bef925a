#pragma once
// The summary of one read ERwin file, waiting for the user's answer in the import sheet.
#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>
#include <QUuid>

struct ErwinAsk {
  QUuid id;
  QString fileName;
  QString made;
  int tables = 0, columns = 0, foreignKeys = 0, generalizations = 0;
  QStringList areas;
  int renamed = 0, skipped = 0, hiddenColumns = 0, lineOnly = 0, udpTables = 0;

  // From the core's answer: a count that is not a whole JSON number counts as 0, a missing text as
  // empty; it never fails.
  ErwinAsk(QString fileName, const nlohmann::json& answer);
  bool operator==(const ErwinAsk&) const = default;
};
