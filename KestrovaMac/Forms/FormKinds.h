#pragma once
// The fields of each kind of element form, by the `kind` of the core's form answer.
#include "Bridge/JSONValue.h"

#include <QString>

class ElementFormView;
class QFormLayout;

namespace FormKinds {

// Adds the kind's fields to `layout`; false for a kind that has no fields here.
bool build(const QString& kind, ElementFormView& view, QFormLayout& layout);

} // namespace FormKinds
