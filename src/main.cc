// zarvo: yearly reservoir-release (tb0) and initial-lake-level (pt2) files
// from recorded daily discharges of lake and reservoir outlet stations.
#include "driver/run.h"

int main(int argc, char** argv) { return zarvo::driver::main_entry(argc, argv); }
