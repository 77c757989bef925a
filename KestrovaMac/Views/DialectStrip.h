#pragma once
// The strip of the SQL dialects ("postgresql", "oracle", "mysql"), each with its database mark,
// and the stored default dialect that the SQL sheets and the settings window start from.
#include "Views/SegStrip.h"

#include <functional>

namespace Dialects {

inline constexpr const char* key = "kestrova.sql.dialect";
// The stored dialect when it is one of the three, else "postgresql".
QString preferred();
void store(const QString& dialect);

} // namespace Dialects

class DialectStrip : public SegStrip {
  Q_OBJECT
public:
  DialectStrip(const QString& selection, const QString& prefix, std::function<void(const QString&)> pick = {},
               QWidget* parent = nullptr);
};
