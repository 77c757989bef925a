#pragma once
// Projects made in code: the sample project that `scripts/run` opens and the tests read, and
// generated projects of any size for benchmarks.
#include "Model.h"

namespace kestrova {

// A shop: an ER diagram of 32 tables with their relationships, a view and a note, a class diagram
// and a C4 context diagram with their first elements.
Model sampleProject();
// The sample with one diagram of every kind beside it, each with its typical elements.
Model sampleProjectAllKinds();

// `tables` tables of six columns each in one model, every table after the first referencing an
// earlier one, all placed on one ER diagram in a grid.
Model generatedProject(int tables);

} // namespace kestrova
