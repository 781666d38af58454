#pragma once

// Helpers for the test suites: ghost images from plans, whole files, temporary folders.

#include "Base_Structure.h"
#include "Ghost_Builder.h"
#include "Ghost_Layout.h"
#include "System_File.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace trailscope::test {

// The tolerance of times the tests compare with their known answer.
inline constexpr double Millisecond = 0.001;

inline TFlexible_Byte_Array Image_Of(const ghostgen::TGhost_Plan& plan) {
    const auto bytes = ghostgen::Build_Ghost(plan);
    return TFlexible_Byte_Array(bytes.begin(), bytes.end());
}

inline TGhost_Kind Kind_Of(const ghostgen::TGhost_Plan& plan) {
    return plan.Ght ? TGhost_Kind::Ght : TGhost_Kind::Seq;
}

inline std::string Read_Whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::filesystem::path Data_Dir() {
    return TRAILSCOPE_TEST_DATA;
}

// A parameterised row's name as ctest shows it: letters, digits and "_" only.
inline std::string Row_Name(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

// A fresh empty folder for one test, removed with it.
class TTemp_Dir {
  public:
    TTemp_Dir() {
        // Windows has no mkdtemp; a folder that create_directory makes is ours alone all the same.
        std::random_device entropy;
        do
            path_ = std::filesystem::temp_directory_path() / ("trailscope-" + std::to_string(entropy()));
        while (!std::filesystem::create_directory(path_));
    }
    ~TTemp_Dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    // The name in UTF-8 on Windows too, as the core takes it.
    std::filesystem::path operator/(const std::string& name) const { return path_ / sys::Path_Of(name); }

  private:
    std::filesystem::path path_;
};

} // namespace trailscope::test
