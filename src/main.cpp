#include "lib/run.h"

int main(int argc, char** argv) { return brelvik::run_entry(argc, argv); }
