#pragma once
// The rules every change keeps, whichever operation or undo step made it: records have their
// required fields with values of the right kind, references lead to records that exist, and
// nothing removed leaves records behind that point at it.
#include "Tx.h"

namespace kestrova {

// Checks the records `tx` has written against those rules; refuses the whole edit otherwise.
// Records the edit does not touch are taken as they are.
void checkChange(const Tx& tx);

} // namespace kestrova
