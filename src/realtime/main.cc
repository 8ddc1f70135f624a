// zarvo-realtime: the survey's provisional real-time flows and levels as
// daily values in zarvo's supplementary station files.
#include "realtime/command.h"

int main(int argc, char** argv) { return zarvo::realtime::main_entry(argc, argv); }
