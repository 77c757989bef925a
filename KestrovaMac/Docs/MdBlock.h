#pragma once
// The markdown block tree moved down to Views/, where the markdown view that draws it lives; this
// name stays only until the window's description code includes Views/MdBlock.h itself.
#include "Views/MdBlock.h"
