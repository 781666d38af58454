#pragma once

// trailscope-cli's commands and what runs them; main() only hands over the arguments.

#include <string>
#include <string_view>
#include <vector>

namespace trailscope::cli {

// Standard output, whose first failure is kept so that every command can report it.
class TStandard_Output {
  public:
    bool Write(std::string_view bytes);
    int Error() const { return error_; }
    // Names, CR and escape sequences are shown readably on a terminal, kept as bytes elsewhere.
    bool Is_Terminal() const;

  private:
    int error_ = 0;
};

// Runs what the arguments after the program's name ask for, with its messages on standard
// error; returns the exit status, Exit_Io when standard output failed.
int Run(const std::vector<std::string>& arguments, TStandard_Output& out);

} // namespace trailscope::cli
