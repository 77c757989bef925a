/*
 * Recognises a local file by exclusion: no revision and neither id prefix.
 */
#include "Edit/OpenedProject.h"

bool OpenedProject::isLocalFile() const { return !revision && !isNew() && !isPast(); }
