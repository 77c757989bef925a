#pragma once
// The active drawing tool of a window; absent while the plain selection pointer is active.
#include <QList>
#include <QString>

#include <optional>

struct ToolState {
  QString id;
  QString mode;
  bool area = false;
  bool single = false;
  std::optional<QString> edit;
  bool sticky = false;
  std::optional<QString> first;     // the first end already picked for a two-click connector
  std::optional<QList<double>> at;  // a pending placement point
  bool operator==(const ToolState&) const = default;
};
