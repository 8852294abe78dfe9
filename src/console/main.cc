#include "console/app.h"

int main(int argc, char** argv) { return zembrova::run_console(argc, argv); }
