#pragma once

// Loading a ghost file into its byte image, and the errors of reading and writing files. For the
// window, the command line and the fuzzer alike.

#include "Base_Structure.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace trailscope {

// Result codes of opening a ghost; the numbers are shown to the user.
enum TLoad_Result : std::int32_t {
    Load_Ok = 0,
    Load_No_Such_File = 1,
    Load_Short_Block = 3,
    Load_Bad_Extension = 10,
};

// The code in plain words, for the user beside the number: "no such file", ...
const char* Load_Result_Reason(TLoad_Result code);

inline constexpr std::size_t Load_Block_Size = 32762;

// A failure that the operating system reported while reading or writing a file. Not a result
// code: it ends the running command, and its text names the file (see Readable_Text).
class TIo_Error : public std::runtime_error {
  public:
    // "<what_failed> "<file name>": <the system's text for error_number>"
    TIo_Error(const std::string& file_name, int error_number, const std::string& what_failed);
    // "<what_failed> "<file name>": <reason>"
    TIo_Error(const std::string& file_name, const std::string& what_failed, const std::string& reason);
    const std::string& File_Name() const { return file_name_; }
    int Error_Number() const { return error_number_; }

  private:
    std::string file_name_;
    int error_number_;
};

// What the loader needs of an open file; the real one is a file descriptor, tests bring others.
class TBlock_Source {
  public:
    virtual ~TBlock_Source() = default;
    virtual std::uint64_t Size() = 0;     // current size in bytes
    virtual std::uint64_t Position() = 0; // current read position
    // Reads at most count bytes; returns how many came (0 at the end).
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
};

// Reads the whole source into the image in blocks of Load_Block_Size. Returns Load_Ok or
// Load_Short_Block; the image is empty after Load_Short_Block. Errors of the source go up.
TLoad_Result Load_Source_To_Array(TBlock_Source& source, TFlexible_Byte_Array& image);

// A file read at offsets, for a ghost read in blocks instead of held whole; tests and the
// fuzzer bring their own.
class TPositional_File {
  public:
    virtual ~TPositional_File() = default;
    virtual std::uint64_t Size() = 0;
    // Reads at most count bytes at offset; returns how many came (0 at the end).
    virtual std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) = 0;
};

// Opens a regular file to read at offsets; nullptr when there is no such file or it is a folder
// (code 1 to the user). Throws TIo_Error as the loader does, for a special file too.
std::unique_ptr<TPositional_File> Open_Positional_File(const std::string& file_name);

// Loads the file into the image: Load_Ok, Load_No_Such_File (also for a folder) or
// Load_Short_Block. Throws TIo_Error when the system fails to open or read the file.
TLoad_Result Load_File_To_Array(const std::string& file_name, TFlexible_Byte_Array& image);

} // namespace trailscope
