#pragma once
// The forms that list an element's members in a MemberList: a class's attributes and operations,
// a database's stored procedures and triggers, each with a compact editor of the chosen member.
#include "Views/FormChoice.h"

struct FormPage;

namespace MemberForms {

void classForm(FormPage& page);
void proceduresForm(FormPage& page);
void triggersForm(FormPage& page);

// The label of the first choice with that code (null: the choice without one); empty for none.
QString labelOf(const QList<FormChoice::Option>& choices, const nlohmann::json& code);
// The short mark of a visibility: the first word of its choice's label.
QString visibilityMark(const QList<FormChoice::Option>& choices, const nlohmann::json& code);

} // namespace MemberForms
