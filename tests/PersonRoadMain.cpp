/*
 * Hands the command line to PersonRoad::runAll, whose result becomes the exit code.
 */
#include "PersonRoad.h"

int main(int argc, char** argv) { return PersonRoad::runAll(argc, argv); }
