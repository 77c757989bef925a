#pragma once
// Projects made in code: the sample project that `scripts/run` opens and the tests read, and
// generated projects of any size for benchmarks.
#include "Model.h"

namespace kestrova {

// A shop: an ER diagram of 32 tables with their relationships, a view and a note, and beside it
// one diagram of every other kind with its typical elements (see core/docs/model.md).
Model sampleProject();

// `tables` tables of six columns each in one model, every table after the first referencing an
// earlier one, all placed on one ER diagram in a grid.
Model generatedProject(int tables);

} // namespace kestrova
