#pragma once
// Opens the specification sheets over a window when its model asks for one: the relationship
// sheet when fkSpec is set, the table sheet when tableSpec is set (one of each at a time).
class AppModel;
class QWidget;

namespace SpecSheets {

void follow(AppModel& model, QWidget* window);

} // namespace SpecSheets
