/*
 * The POSIX side of the command line, where arguments, output and operands pass through unchanged
 * and names compare byte by byte.
 */
#include "Cli_System.h"

#include "Command_Support.h"

#include <algorithm>

#include <unistd.h>

namespace trailscope::cli {

std::vector<std::string> Program_Arguments(int argc, char** argv) {
    // With an argc of 0, min keeps the start at argv, so the list is empty.
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void Prepare_Standard_Output() {}

bool Output_Is_Terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

int Run_Without_Command(const std::string&, const std::function<bool(const std::string&)>&) {
    return Usage_Error("no command given");
}

std::vector<std::string> Expand_Wildcards(const std::vector<std::string>& operands) {
    return operands;
}

bool TFile_Name_Less::operator()(const std::string& a, const std::string& b) const {
    return a < b;
}

} // namespace trailscope::cli
