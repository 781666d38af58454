// trailscope-cli: the window's work without a window, for batch work and scripts (the commands
// are in Commands.cpp).

#include "Cli_System.h"
#include "Commands.h"

int main(int argc, char** argv) {
    using namespace trailscope::cli;
    Prepare_Standard_Output();
    TStandard_Output out;
    return Run(Program_Arguments(argc, argv), out);
}
