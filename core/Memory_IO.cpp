#include "Memory_IO.h"

#include "Single_Byte_Text.h"
#include "System_File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace trailscope {

const char* Load_Result_Reason(TLoad_Result code) {
    switch (code) {
    case Load_Ok:
        return "loaded";
    case Load_No_Such_File:
        return "no such file";
    case Load_Short_Block:
        return "could not be read whole";
    case Load_Bad_Extension:
        return "not a .seq or .ght file";
    }
    return "unknown result";
}

TIo_Error::TIo_Error(const std::string& file_name, int error_number, const std::string& what_failed)
    : TIo_Error(file_name, what_failed, std::strerror(error_number)) {
    error_number_ = error_number;
}

TIo_Error::TIo_Error(const std::string& file_name, const std::string& what_failed, const std::string& reason)
    : std::runtime_error(what_failed + " \"" + Readable_Text(file_name) + "\": " + reason),
      file_name_(file_name), error_number_(0) {}

TLoad_Result Load_Source_To_Array(TBlock_Source& source, TFlexible_Byte_Array& image) {
    TLoad_Result code = Load_Ok;
    try {
        // The image takes the size seen now and never grows, whatever the file does meanwhile.
        // Every byte is read into it before it counts as loaded, so it needs no zeroing first.
        image.clear();
        image.resize(source.Size());
        std::size_t written = 0;
        while (source.Position() < source.Size()) {
            if (written == image.size()) {
                code = Load_Short_Block; // the file grew while we read it
                break;
            }
            const std::size_t wanted = std::min(Load_Block_Size, image.size() - written);
            const std::size_t came = source.Read(image.data() + written, wanted);
            written += came;
            if (came == 0) {
                code = Load_Short_Block; // not at the end, yet nothing more comes
                break;
            }
            if (came < Load_Block_Size && source.Position() < source.Size())
                code = Load_Short_Block;
        }
        // A file that shrank ends early: the image would hold zeros that the file never had.
        if (written != image.size())
            code = Load_Short_Block;
    } catch (...) {
        image.clear(); // a failed load never leaves a partial ghost behind
        throw;
    }
    if (code != Load_Ok)
        image.clear();
    return code;
}

namespace {

// An open regular file, read in sequence or at offsets.
class TRegular_File final : public TPositional_File {
  public:
    explicit TRegular_File(const std::string& name) : name_(name) {
        // A device, FIFO or socket may never end or may block; none is a ghost.
        std::string not_regular;
        if (const int error = sys::Open_To_Read(name_, file_, not_regular))
            throw TIo_Error(name_, error, "Cannot open file");
        if (file_ == sys::No_File)
            throw TIo_Error(name_, "Cannot open file", "not a regular file (" + not_regular + ")");
        // /proc and the like call their entries regular files of size 0 and then give text.
        std::uint8_t probe = 0;
        if (Size() == 0 && Read_At(0, &probe, 1) > 0) {
            (void)sys::Close(file_);
            file_ = sys::No_File;
            throw TIo_Error(name_, "Cannot open file",
                            "not a regular file (its size reads 0 yet it holds data)");
        }
    }
    ~TRegular_File() override {
        if (file_ != sys::No_File)
            (void)sys::Close(file_);
    }
    TRegular_File(const TRegular_File&) = delete;
    TRegular_File& operator=(const TRegular_File&) = delete;

    std::uint64_t Size() override {
        std::uint64_t size = 0;
        if (const int error = sys::Size_Of(file_, size))
            throw TIo_Error(name_, error, "Cannot read the size of file");
        // Cursors into an image are 32-bit offsets.
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw TIo_Error(name_, EFBIG, "Cannot load file");
        return size;
    }
    std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        std::size_t came = 0;
        if (const int error = sys::Read_At(file_, offset, buffer, count, came))
            throw TIo_Error(name_, error, "Cannot read file");
        return came;
    }
    void Close() {
        const sys::TFile file = file_;
        file_ = sys::No_File;
        if (const int error = sys::Close(file))
            throw TIo_Error(name_, error, "Cannot close file");
    }

  private:
    std::string name_;
    sys::TFile file_ = sys::No_File;
};

class TFile_Source final : public TBlock_Source {
  public:
    explicit TFile_Source(const std::string& name) : file_(name) {}
    std::uint64_t Size() override { return file_.Size(); }
    std::uint64_t Position() override { return position_; }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = file_.Read_At(position_, buffer, count);
        position_ += n;
        return n;
    }
    void Close() { file_.Close(); }

  private:
    TRegular_File file_;
    std::uint64_t position_ = 0;
};

// False when there is no such file or it is a folder, as a ghost's code 1 says.
bool Is_There(const std::string& file_name) {
    if (file_name.empty())
        return false;
    sys::TStatus status;
    if (const int error = sys::Status_Of(file_name, status))
        throw TIo_Error(file_name, error, "Cannot open file");
    return status.Kind == sys::TKind::Regular || status.Kind == sys::TKind::Other;
}

} // namespace

TLoad_Result Load_File_To_Array(const std::string& file_name, TFlexible_Byte_Array& image) {
    image.clear();
    if (!Is_There(file_name))
        return Load_No_Such_File;

    TFile_Source source(file_name);
    const TLoad_Result code = Load_Source_To_Array(source, image);
    try {
        source.Close();
    } catch (...) {
        image.clear();
        throw;
    }
    return code;
}

std::unique_ptr<TPositional_File> Open_Positional_File(const std::string& file_name) {
    if (!Is_There(file_name))
        return nullptr;
    return std::make_unique<TRegular_File>(file_name);
}

} // namespace trailscope
