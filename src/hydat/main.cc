// zarvo-hydat: zarvo's station daily-flow files from the national HYDAT
// database.
#include "hydat/command.h"

int main(int argc, char** argv) { return zarvo::hydat::main_entry(argc, argv); }
