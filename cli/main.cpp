// trailscope-cli: the ghost summary, the timing report, the export of the car's line and the
// comparison of two ghosts, for batch work (the commands are in Commands.cpp).

#include "Cli_System.h"
#include "Commands.h"

int main(int argc, char** argv) {
    using namespace trailscope::cli;
    Prepare_Standard_Output();
    TStandard_Output out;
    return Run(Program_Arguments(argc, argv), out);
}
