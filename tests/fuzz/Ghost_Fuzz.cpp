// libFuzzer target: any bytes as a ghost, read the ways the program reads one (from memory, from
// a .SEQ or .GHT file on disk), summarised, compared and written in one format and mode that the
// input's last two bytes choose; every output must be what its readers accept. Sanitizers report
// reads outside the image, overflows and crashes; a broken output traps.
//
// The input's end, read back to front: the format and mode byte, then a byte of flags and a name
// length, then that many bytes of a name (a user's base name, or the ghost's file path). They
// stay part of the image too, so that seed ghosts keep their exact sizes.

#include "Cli_Output.h"
#include "Corner_Export.h"
#include "Delta.h"
#include "Delta_Export.h"
#include "Export_Formats.h"
#include "Ghost_Compare.h"
#include "Ghost_File.h"
#include "Ghost_Source.h"
#include "Ghost_Summary.h"
#include "Memory_IO.h"
#include "Memory_Tools.h"
#include "Output_Checks.h"
#include "Point_Index.h"
#include "Single_Byte_Text.h"
#include "Timing_Report.h"
#include "Track.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using namespace trailscope;

namespace {

// Names the broken check before the trap, since the target is inlined past recognition.
[[noreturn]] void Fail(int line, const char* condition) {
    std::fprintf(stderr, "Ghost_Fuzz.cpp:%d: check failed: %s\n", line, condition);
    __builtin_trap();
}
#define REQUIRE(condition) ((condition) ? void() : Fail(__LINE__, #condition))

// Hands out the input in blocks whose sizes the input's first bytes choose, so the loader's
// short-block and size-change paths are fuzzed too.
class TFuzz_Source final : public TBlock_Source {
  public:
    TFuzz_Source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
        for (std::size_t i = 0; i < std::min<std::size_t>(size, 3); ++i)
            blocks_.push_back(data[i] % 4 == 0 ? std::size_t(data[i]) * 200 : Load_Block_Size);
    }
    std::uint64_t Size() override { return size_ - std::min(size_, shrink_); }
    std::uint64_t Position() override { return position_; }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        std::size_t n = std::min<std::uint64_t>(count, Size() > position_ ? Size() - position_ : 0);
        if (!blocks_.empty()) {
            n = std::min(n, blocks_.front());
            blocks_.pop_front();
        }
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        if (size_ > 0 && data_[size_ - 1] == 0xA5)
            shrink_ += 1000; // the file shrinks while it is read
        return n;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::size_t shrink_ = 0;
    std::deque<std::size_t> blocks_;
};

// The ghost's file as the command line reads it, in blocks at offsets; when asked, it becomes
// shorter after its first read, or it grows by the bytes that follow.
class TFuzz_File final : public TPositional_File {
  public:
    enum TChange { Stays, Shrinks, Grows };
    TFuzz_File(const TFlexible_Byte_Array& bytes, TChange change)
        : bytes_(bytes), size_(bytes.size()), change_(change) {}
    std::uint64_t Size() override { return size_; }
    std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        if (reads_++ == 1 && change_ != Stays)
            size_ = change_ == Shrinks ? size_ / 2 : size_ + 100;
        const std::size_t held = std::min<std::size_t>(size_, bytes_.size());
        const std::size_t n = offset < held ? std::min<std::size_t>(count, held - offset) : 0;
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }

  private:
    const TFlexible_Byte_Array& bytes_;
    std::size_t size_;
    TChange change_;
    int reads_ = 0;
};

// One folder for the whole run: creating one per input would cost more than the loading.
std::filesystem::path Work_Folder;

void Remove_Work_Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(Work_Folder, ignored);
}

struct TInput {
    TFlexible_Byte_Array Image;
    std::size_t Format = 0;
    bool By_Section = false, Inter_Sections = false, Full_Time = false, Upper_Case = false;
    bool Is_Ght = false, User_Name = false;
    TGhost_Kind Kind() const { return Is_Ght ? TGhost_Kind::Ght : TGhost_Kind::Seq; }
    std::string Name;
};

TInput Read_Input(const std::uint8_t* data, std::size_t size) {
    TInput in;
    in.Image.assign(data, data + size);
    const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
    const std::uint8_t flags = size > 1 ? data[size - 2] : 0;
    in.Format = mode % Export_Formats.size();
    const unsigned choice = mode / Export_Formats.size();
    in.By_Section = choice & 1, in.Inter_Sections = choice & 2, in.Full_Time = choice & 4;
    in.Upper_Case = choice & 8;
    in.Is_Ght = flags & 1, in.User_Name = flags & 2;
    const std::size_t before = size > 2 ? size - 2 : 0;
    const std::size_t length = std::min<std::size_t>(flags >> 2, before);
    in.Name.assign(reinterpret_cast<const char*>(data) + before - length, length);
    return in;
}

// The window's base name must name a file in the ghost's folder, whatever the path and pilot.
void Check_Default_Base_Name(std::string_view base) {
    // On POSIX a backslash is an ordinary character of a file name: x\y.SEQ gives x\y_, a file
    // in the ghost's own folder.
    REQUIRE(base.find('/') == std::string_view::npos && base != "." && base != "..");
}

// Signed hundredths of a second, rounded half away from zero; a zero has no sign.
void Check_Delta_Text(std::int64_t units) {
    const std::string text = Delta_Text(units);
    const std::size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    REQUIRE(text.size() >= 4 + digits && text[text.size() - 3] == '.');
    std::uint64_t hundredths = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (i == text.size() - 3)
            continue;
        REQUIRE(text[i] >= '0' && text[i] <= '9');
        hundredths = hundredths * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    REQUIRE(digits == (hundredths != 0 ? 1u : 0u) && (hundredths == 0 || text[0] == (units < 0 ? '-' : '+')));
    const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : std::uint64_t(units);
    // hundredths / 100 against magnitude / 65536, in integers: within half a hundredth, halves up.
    const std::int64_t error =
        static_cast<std::int64_t>(hundredths * 65536) - static_cast<std::int64_t>(magnitude * 100);
    REQUIRE(error > -32768 && error <= 32768);
}

// The hundredths a time's text shows ("01' 23\" 45" is 8345), read back from the text.
std::int64_t Hundredths_Shown(const std::string& time) {
    std::int64_t minutes = 0, rest = 0;
    std::size_t i = 0;
    for (; time[i] != '\''; ++i)
        minutes = minutes * 10 + (time[i] - '0');
    for (; i < time.size() && time[i] != '('; ++i)
        if (time[i] >= '0' && time[i] <= '9')
            rest = rest * 10 + (time[i] - '0');
    return minutes * 6000 + rest;
}

void Check_Comparison(const TGhost_Times& reference, const TGhost_Times& other, bool full_time) {
    const TGhost_Comparison forward = Compare_Ghosts(reference, other);
    const TGhost_Comparison backward = Compare_Ghosts(other, reference);
    REQUIRE(forward.Rows.size() <= 16 && forward.Rows.size() == backward.Rows.size());
    int lap = 0; // of the last lap row
    for (std::size_t i = 0; i < forward.Rows.size(); ++i) {
        const TCompare_Row& f = forward.Rows[i];
        const TCompare_Row& b = backward.Rows[i];
        REQUIRE(f.Label == b.Label && f.Reference == b.Other && f.Other == b.Reference);
        // A row without times is only a lap's heading over its sectors.
        const bool heading =
            f.Sector == 0 && f.Lap != 0 && i + 1 < forward.Rows.size() && forward.Rows[i + 1].Lap == f.Lap;
        REQUIRE(f.Reference != 0 || f.Other != 0 || heading);
        if (f.Sector == 0)
            lap = f.Lap;
        else
            REQUIRE(f.Lap == lap); // every sector stands under its own lap
    }
    // A heading, a line per row, a rule and the ideal lap; a row with a delta ends with it.
    std::vector<const TCompare_Row*> row_of_line = {nullptr};
    for (const TCompare_Row& row : forward.Rows)
        row_of_line.push_back(&row);
    row_of_line.push_back(nullptr);
    row_of_line.push_back(&forward.Ideal_Lap);
    const std::string table = Comparison_Table(forward, full_time);
    std::size_t line_start = 0, line = 0;
    for (std::size_t end = table.find('\n'); end != std::string::npos; end = table.find('\n', line_start)) {
        const std::string_view text(table.data() + line_start, end - line_start);
        REQUIRE(line < row_of_line.size() && !text.ends_with(' '));
        if (const auto delta = row_of_line[line] ? Delta(*row_of_line[line]) : std::nullopt) {
            Check_Delta_Text(*delta);
            // The delta shown is what a reader gets by subtracting the two times shown.
            const TCompare_Row& row = *row_of_line[line];
            const std::int64_t shown = Hundredths_Shown(Long_Time_To_String(row.Other, false)) -
                                       Hundredths_Shown(Long_Time_To_String(row.Reference, false));
            REQUIRE(text.ends_with(" " + Hundredths_Text(shown)));
        }
        line_start = end + 1;
        ++line;
    }
    REQUIRE(line_start == table.size() && line == row_of_line.size());
}

// The real loader on a real file, named as the user may name it.
void Check_File_Loader(const TInput& in) {
    const std::string name = std::string("ghost") + (in.Is_Ght ? (in.Upper_Case ? ".GHT" : ".ght")
                                                               : (in.Upper_Case ? ".SEQ" : ".seq"));
    const std::filesystem::path path = Work_Folder / name;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(in.Image.data()),
                  static_cast<std::streamsize>(in.Image.size()));
        REQUIRE(static_cast<bool>(out.flush()));
    }
    TFlexible_Byte_Array loaded{1, 2, 3};
    TGhost_Kind kind = in.Is_Ght ? TGhost_Kind::Seq : TGhost_Kind::Ght;
    REQUIRE(Open_Ghost_File(path.string(), loaded, kind) == Load_Ok && kind == in.Kind() &&
            loaded == in.Image);
    REQUIRE(Open_Ghost_File((Work_Folder / "ghost.txt").string(), loaded, kind) == Load_Bad_Extension &&
            loaded.empty());
    // A folder or a missing file with a ghost's name is no ghost, and no error of the system.
    for (const char* missing : {"folder.SEQ", "missing.GHT"})
        REQUIRE(Open_Ghost_File((Work_Folder / missing).string(), loaded, kind) == Load_No_Such_File);
    // Whatever the path before it, the last extension decides.
    REQUIRE(Ghost_Kind_Of(in.Name + (in.Is_Ght ? ".gHt" : ".SeQ")) == in.Kind());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where there is such a folder: ext4 flushes a file rewritten from zero on close,
    // which left the fuzzer waiting on the disk most of the time.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string folder = (base / "trailscope-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        std::abort();
    Work_Folder = folder;
    std::atexit(Remove_Work_Folder);
    std::filesystem::create_directory(Work_Folder / "folder.SEQ");

    // The checks must refuse what a reader refuses, or the fuzzer proves nothing.
    struct TCase {
        const char* Format;
        std::string_view Text;
        bool Ok;
    };
    static constexpr TCase Cases[] = {
        {"svg", "<?xml version=\"1.0\"?>\r\n<a x=\"1\" y='&amp;'>t &lt; &#233;<b/></a>\r\n", true},
        {"svg", "<a>\r\n", false},
        {"svg", "<a></b>\r\n", false},
        {"svg", "<a x=1/>\r\n", false},
        {"svg", "<a x=\"1\"y=\"2\"/>\r\n", false},
        {"svg", "<a x=\"1\" x=\"2\"/>\r\n", false},
        {"svg", "<a x=\"<\"/>\r\n", false},
        {"svg", "<a>&nbsp;</a>\r\n", false},
        {"svg", "<a>&#1;</a>\r\n", false},
        {"svg", "<a>\x01</a>\r\n", false},
        {"svg", "<a>\xC3\xA9</a>\r\n", false},
        {"svg", "<a/><b/>\r\n", false},
        {"scr", "_-Layer Make L_0\r\n\r\n_line\r\n-1.0000000000000,0.0000000000000,2.5000000000000\r\n",
         true},
        {"scr", "_-Layer Make a b\r\n", false},
        {"scr", "_-Layer Make \r\n", true},
        {"scr", "_-Layer Make a\x7F\r\n", false},
        {"scr", "1.000000000000,0.0000000000000,0.0000000000000\r\n", false},
        {"scr", "1.0000000000000,0.0000000000000\r\n", false},
        {"scr", "_line\n", false},
        {"ms",
         "G.Name = \"a\\\"\\\\\"\r\naddKnot G 1 #corner #line "
         "[1.0000000000000,2.0000000000000,3.0000000000000]\r\n",
         true},
        {"ms", "G.Name = \"a\\\"\r\n", false},
        {"ms", "G.Name = \"a\tb\"\r\n", false},
        {"ms", "addKnot G 1 #corner #line [1.0,2.0,3.0]\r\n", false},
        {"dxf", "  0\r\nEOF\r\n", true},
        {"dxf", "  0\r\nSEQEND\r\n8\r\nL\r\n  0\r\nEOF\r\n", false},
        {"dxf", "  0\r\nEOF\r\n  0\r\n", false},
        {"csv", "record,section,time_raw,time_s,x,y,z,lap,sector,speed\r\n0,0,1,1,1,1,1,0,0,\r\n", true},
        {"csv", "record,section,time_raw,time_s,x,y,z,lap,sector,speed\r\n0,0,1,1,1,1,1,0,0\r\n", false},
        {"csv", "record,section,time_raw,time_s,x,y,z,lap,sector,speed\r\n1,0,1,1,1,1,1,0,0,\r\n", false},
        {"obj", "# c\r\no a\r\nv 0 0 0\r\nv 1 1 1\r\nl 1 2\r\n", true},
        {"obj", "o a\r\nv 0 0 0\r\nl 1 2\r\n", false},
        {"obj", "o a b\r\nv 0 0 0\r\n", false},
    };
    for (const TCase& c : Cases) {
        const auto check = fuzz::Check_Of_Format(c.Format);
        if (check == nullptr || check(c.Text) != c.Ok)
            std::abort();
    }
    for (const TExport_Format& format : Export_Formats)
        if (fuzz::Check_Of_Format(format.Name) == nullptr)
            std::abort(); // a new format needs its check here
    return 0;
}

void Check_Json(const TInput& in, const TGhost_Header& header, const TGhost_Summary& summary,
                const TGhost_Comparison& comparison) {
    const TLoaded_Ghost loaded{in.Name, std::make_unique<TImage_Source>(in.Image, in.Kind())};
    const auto info = nlohmann::json::parse(Json_Text(Info_Json(loaded, summary, in.Full_Time)));
    REQUIRE(info["file"] == Readable_Text(in.Name) && info["records"] == Record_Count(in.Image, in.Kind()));
    REQUIRE(info["car_parameters"].size() == Car_Parameters.size());
    for (std::size_t i = 0; i < Car_Parameters.size(); ++i) {
        std::string key = Car_Parameters[i].Label;
        key[0] = static_cast<char>(key[0] - 'A' + 'a');
        const auto& value = info["car_parameters"][key];
        REQUIRE(header.Parameters[i] ? value == *header.Parameters[i] : value.is_null());
    }
    const auto compared =
        nlohmann::json::parse(Json_Text(Compare_Json(in.Name, in.Name, comparison, in.Full_Time)));
    REQUIRE(compared["rows"].size() == comparison.Rows.size());
    for (std::size_t i = 0; i < comparison.Rows.size(); ++i)
        REQUIRE(compared["rows"][i]["sector"].is_null() == (comparison.Rows[i].Sector == 0) &&
                compared["rows"][i]["lap"].is_null() == (comparison.Rows[i].Lap == 0));
}

// The track view's geometry: every record a point with a lap and sector it can have (but those
// after the finish left out, stamped out of time), sections that cover the points in order, the
// glitches stepped over among them, decimation that keeps each section's ends, and a nearest
// point that a scan of every point agrees with.
void Check_Track(const TInput& in) {
    const TTrack track = Build_Track(TImage_Source(in.Image, in.Kind()));
    REQUIRE(track.Points.size() + track.Left_Out == Record_Count(in.Image, in.Kind()));
    REQUIRE(std::is_sorted(track.Glitches.begin(), track.Glitches.end()) &&
            (track.Glitches.empty() || track.Glitches.back() < track.Points.size()));
    std::size_t next = 0;
    for (const TTrack_Section& s : track.Sections) {
        REQUIRE(s.First == next && s.End >= s.First && s.Lap <= 3 && s.Sector <= 4 &&
                (s.Lap == 0) == (s.Sector == 0));
        for (std::size_t i = s.First; i < s.End; ++i)
            REQUIRE(track.Points[i].Lap == s.Lap && track.Points[i].Sector == s.Sector);
        next = s.End;
    }
    REQUIRE(next == track.Points.size());
    if (track.Points.empty())
        return;
    const double span = std::max(track.Max_X - track.Min_X, track.Max_Y - track.Min_Y);
    const std::vector<std::uint32_t> kept = Decimate(track, span / (1 + in.Name.size()));
    for (const TTrack_Section& s : track.Sections)
        if (s.End > s.First)
            REQUIRE(std::binary_search(kept.begin(), kept.end(), s.First) &&
                    std::binary_search(kept.begin(), kept.end(), s.End - 1));
    const TPoint_Index nearest(track);
    const double x = track.Min_X + span * (in.Name.size() % 7) / 6,
                 y = track.Min_Y + span * (in.Name.size() % 5) / 4;
    const double reach = span / 3 + 1;
    double best = reach * reach;
    bool any = false;
    for (const TTrack_Point& p : track.Points) {
        const double d = (p.X() - x) * (p.X() - x) + (p.Y() - y) * (p.Y() - y);
        if (d <= best) {
            best = d;
            any = true;
        }
    }
    const auto found = nearest.Find(x, y, reach);
    REQUIRE(found.has_value() == any);
    if (found) {
        const TTrack_Point& p = track.Points[*found];
        REQUIRE((p.X() - x) * (p.X() - x) + (p.Y() - y) * (p.Y() - y) == best);
    }
}

bool Finite_Or_Absent(double v) {
    return Is_Absent(v) || std::isfinite(v);
}

// The channels of both ghosts and the corners of the reference with the other's runs through
// them: finite numbers or absent ones, never NaN or infinity written out.
void Check_Corners(const TGhost_Source& reference, const TGhost_Source& other, const TTime_Delta& delta) {
    const auto reference_track = std::make_shared<const TTrack>(Build_Track(reference));
    const auto other_track = std::make_shared<const TTrack>(Build_Track(other));
    const TChannels ours = Compute_Channels(reference_track, reference.Race(), delta.Reference_Lap);
    const TChannels theirs = Compute_Channels(other_track, other.Race(), delta.Other_Lap);
    for (const TChannels* channels : {&ours, &theirs}) {
        for (std::size_t i = 0; i < channels->Size(); ++i) {
            const TChannel_Sample x = channels->Sample(i);
            REQUIRE(std::isfinite(x.Distance) && std::isfinite(x.Time) && Finite_Or_Absent(x.Speed) &&
                    Finite_Or_Absent(x.Long_Accel) && Finite_Or_Absent(x.Lat_Accel) &&
                    Finite_Or_Absent(x.Curvature));
        }
        std::string csv;
        Write_Channels(*channels, "ghost", false, channels->Length / 5,
                       [&](std::string_view chunk) { csv += chunk; });
        REQUIRE(csv.find("nan") == std::string::npos && csv.find("inf") == std::string::npos);
    }
    TCorner_Table table{.Lap = delta.Reference_Lap, .Corners = Find_Corners(ours), .Runs = {}};
    table.Runs.push_back(Reference_Runs(ours, table.Corners));
    table.Runs.push_back(Other_Runs(theirs, delta, table.Corners));
    for (const auto& runs : table.Runs)
        for (const TCorner_Run& run : runs)
            REQUIRE(std::isfinite(run.Time) && std::isfinite(run.Delta) && Finite_Or_Absent(run.Min_Speed) &&
                    (!run.Braking_Point || std::isfinite(*run.Braking_Point)));
    const std::vector<std::string> names = {"reference", "other"};
    for (const std::string& text : {Corners_Csv(table, names), Corners_Text(table, names)})
        REQUIRE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos);
    REQUIRE(nlohmann::json::parse(Corners_Json(table, names)).is_object());
}

// The delta of a ghost against another, and against itself: a comparison that cannot be made
// says why, one that can has finite numbers along its length, the CSV's columns in every row and
// a well-formed picture; a ghost against itself loses no time anywhere it is sure of.
void Check_Delta(const TInput& in, const TFlexible_Byte_Array& other_image, TGhost_Kind other_kind) {
    const TImage_Source reference(in.Image, in.Kind()), other(other_image, other_kind);
    for (const bool itself : {true, false}) {
        TTime_Delta delta;
        try {
            delta = Compute_Delta(reference, itself ? static_cast<const TGhost_Source&>(reference) : other,
                                  {.Lap = static_cast<int>(in.Name.size() % 4)});
        } catch (const TDelta_Error& error) {
            REQUIRE(std::strlen(error.what()) > 0);
            continue;
        }
        REQUIRE(std::isfinite(delta.Length) && delta.Length >= 0);
        for (const TDelta_Sample& s : delta.Samples()) {
            REQUIRE(std::isfinite(s.Distance) && s.Distance >= -1e-9 && s.Distance <= delta.Length + 1e-9);
            REQUIRE(std::isfinite(s.Delta) && std::isfinite(s.Slip_Rate) && std::isfinite(s.Smoothed_Slip));
            for (const double v : s.Reference_Place)
                REQUIRE(std::isfinite(v));
            for (const double v : s.Other_Place)
                REQUIRE(std::isfinite(v));
            if (itself && !s.Uncertain)
                REQUIRE(std::abs(s.Delta) < 1e-6);
        }
        TText_List csv, svg;
        Delta_To_Csv(delta, delta.Length / 7, csv);
        std::vector<std::string_view> lines;
        REQUIRE(fuzz::Split_Crlf_Lines(csv.Text(), lines));
        const std::string_view header = Delta_Csv_Header;
        const auto columns = std::count(header.begin(), header.end(), ',');
        for (const std::string_view line : lines)
            REQUIRE(std::count(line.begin(), line.end(), ',') == columns &&
                    line.find("nan") == std::string_view::npos && line.find("inf") == std::string_view::npos);
        Delta_To_Svg(delta, in.Name, "other", svg);
        REQUIRE(fuzz::Xml_Well_Formed(svg.Text()));
        Check_Corners(reference, itself ? static_cast<const TGhost_Source&>(reference) : other, delta);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TInput in = Read_Input(data, size);
    {
        TFuzz_Source source(data, size);
        TFlexible_Byte_Array loaded;
        if (Load_Source_To_Array(source, loaded) == Load_Ok)
            REQUIRE(loaded == in.Image);
    }
    Check_File_Loader(in);

    const TGhost_Header header = Read_Ghost_Header(in.Image, in.Kind());
    const TGhost_Summary summary = Build_Ghost_Summary(Read_Race(in.Image, in.Kind()), in.Full_Time, in.Name);
    REQUIRE(Build_Timing_Report(summary).ends_with("\r\n"));
    // The window hands the base name to the writers as single bytes and shows them in UTF-8;
    // what it shows must give the same bytes back.
    const std::string default_base = Utf8_To_Cp1252(summary.Base_Layer_Name);
    REQUIRE(Utf8_To_Cp1252(Cp1252_To_Utf8(default_base)) == default_base);
    REQUIRE(Utf8_To_Cp1252(Cp1252_To_Utf8(in.Name)) == in.Name);
    Check_Default_Base_Name(summary.Base_Layer_Name);
    Check_Default_Base_Name(Default_Layer_Base_Name(in.Name, header.Pilot_Name));

    const TTime_Dword_Array table = Read_Race(in.Image, in.Kind()).Section_Times();
    REQUIRE(table.size() >= 12 && table.size() <= 15 && table.back() == Section_Sentinel);

    // A second ghost cut from the input's second half.
    const TFlexible_Byte_Array other(in.Image.begin() + static_cast<std::ptrdiff_t>(size / 2),
                                     in.Image.end());
    const TGhost_Comparison comparison = Compare_Ghosts(
        header.Times, Read_Ghost_Header(other, in.Is_Ght ? TGhost_Kind::Seq : TGhost_Kind::Ght).Times);
    Check_Comparison(header.Times,
                     Read_Ghost_Header(other, in.Is_Ght ? TGhost_Kind::Seq : TGhost_Kind::Ght).Times,
                     in.Full_Time);

    // The command line's JSON parses back, names any file readably, and keeps every row; for a
    // third of the inputs, as it costs more than the rest together.
    if (in.Format % 3 == 0)
        Check_Json(in, header, summary, comparison);
    else if (in.Format % 3 == 1)
        Check_Track(in);
    else
        Check_Delta(in, other, in.Is_Ght ? TGhost_Kind::Seq : TGhost_Kind::Ght);

    const TExport_Format& format = Export_Formats[in.Format];
    const TExport_Options options{.By_Section = in.By_Section,
                                  .Include_Inter_Sections = in.Inter_Sections,
                                  .Base_Name = in.User_Name ? in.Name : default_base};
    REQUIRE(Find_Export_Format(format.Name) == &format);
    // Streamed in small chunks, as files are written, so that every chunk boundary is met.
    std::string text;
    TText_List list([&](std::string_view chunk) { text += chunk; }, in.Full_Time ? 1 : 200);
    format.Write(TImage_Source(in.Image, in.Kind()), list, options);
    list.Flush();
    REQUIRE(list.Text().empty() && fuzz::Check_Of_Format(format.Name)(text));

    // Read from the file in blocks, as the command line does, it is the same export; a file that
    // becomes shorter meanwhile is an input/output error, one that grows changes nothing.
    const auto change = static_cast<TFuzz_File::TChange>(size > 0 ? data[0] % 3 : 0);
    TText_List streamed;
    try {
        format.Write(TStream_Source(std::make_unique<TFuzz_File>(in.Image, change), in.Kind(), "fuzz"),
                     streamed, options);
        REQUIRE(change == TFuzz_File::Shrinks || streamed.Text() == text);
    } catch (const TIo_Error&) {
        REQUIRE(change == TFuzz_File::Shrinks);
    }
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    REQUIRE(lines == list.Count());
    if (format.Name == "csv")
        REQUIRE(lines == Record_Count(in.Image, in.Kind()) + 1);
    return 0;
}
