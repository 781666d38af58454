/*
 * Runs the export writers on generated ghosts and compares their text with expected files, whole
 * strings or telling fragments. Most tests turn a ghost plan into an image and hand it to Script,
 * which performs one Write and returns the text. The section tests pair two more helpers:
 * With_Times sets the record times, and Layers reads back from the AutoCAD script which sections
 * came out. The last test calls Write itself, because it needs a list with a sink. Tests share
 * only the constant format references below and build their own images, so they can run in any
 * order.
 */
#include "Export_Formats.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace trailscope {
namespace {

using ghostgen::TGhost_Plan;
using test::Image_Of;

// The kind must match how the image was built: it defaults to Seq, so a test with a GHT image has
// to pass TGhost_Kind::Ght.
std::string Script(const TExport_Format& format, const TFlexible_Byte_Array& image,
                   const TExport_Options& options, TGhost_Kind kind = TGhost_Kind::Seq) {
    TText_List list;
    // Write must replace what the list already holds. If it appended instead, this line would
    // stand before the output and break every comparison with a whole text.
    list.Add("left over");
    format.Write(TImage_Source(image, kind), list, options);
    return std::string(list.Text());
}

const TExport_Format& Scr = *Find_Export_Format("scr");
const TExport_Format& Ms = *Find_Export_Format("ms");

// The rows below fill this by position, so swapping the two flags or inserting a member between
// them would silently change what each row tests.
struct TGolden_Case {
    const char* Name; // expected output in tests/data/LAP7~<name>
    const char* Format;
    bool By_Section, Inter;
    TExport_Options Options() const {
        // Each row exports under the same base name, so the expected files depend on it and would
        // have to be made again if it changed.
        return {.By_Section = By_Section, .Include_Inter_Sections = Inter, .Base_Name = "LAP7_Ann"};
    }
};

class Golden_Scripts : public ::testing::TestWithParam<TGolden_Case> {};

TEST_P(Golden_Scripts, match_whole_for_seq_and_ght) {
    const TGolden_Case& c = GetParam();
    const std::string expected = test::Read_Whole(test::Data_Dir() / (std::string("LAP7~") + c.Name));
    // Stops here on an empty text, which a writer that produced nothing would otherwise match.
    ASSERT_FALSE(expected.empty());
    TGhost_Plan plan = ghostgen::Lap7_Ghost();
    const auto& format = *Find_Export_Format(c.Format);
    EXPECT_EQ(Script(format, Image_Of(plan), c.Options()), expected);
    // The same plan is encoded again as GHT and held to the same expected text, so the output must
    // not depend on which of the two kinds the ghost came from.
    plan.Ght = true;
    EXPECT_EQ(Script(format, Image_Of(plan), c.Options(), TGhost_Kind::Ght), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lap7, Golden_Scripts,
    ::testing::Values(
        TGolden_Case{"one.Scr", "scr", false, true},
        TGolden_Case{"one.Scr", "scr", false, false}, // no effect in one object
        TGolden_Case{"section.Scr", "scr", true, true},
        TGolden_Case{"section-nointer.Scr", "scr", true, false}, TGolden_Case{"one.Ms", "ms", false, true},
        TGolden_Case{"one.Ms", "ms", false, false}, TGolden_Case{"section.Ms", "ms", true, true},
        TGolden_Case{"section-nointer.Ms", "ms", true, false}, TGolden_Case{"section.dxf", "dxf", true, true},
        TGolden_Case{"section.svg", "svg", true, true}, TGolden_Case{"one.svg", "svg", false, true},
        TGolden_Case{"section.csv", "csv", true, true},
        TGolden_Case{"section.csv", "csv", true, false}, // no repeats in CSV
        TGolden_Case{"section.obj", "obj", true, true}, TGolden_Case{"one.obj", "obj", false, false}),
    [](const auto& row) {
        // GoogleTest needs a unique name for each row. Several files appear twice, once with Inter
        // and once without, and the suffix keeps those apart.
        return test::Row_Name(row.param.Name) + (row.param.Inter ? "" : "_without_inter_sections");
    });

TEST(Writers, svg_dxf_and_obj_names_are_escaped_and_safe) {
    const auto image = Image_Of(ghostgen::Lap7_Ghost());
    const std::string svg =
        Script(*Find_Export_Format("svg"), image, {.Base_Name = "A&B <\"x\"> \u00E9\u20AC"});
    EXPECT_NE(svg.find("<title>A&amp;B &lt;&quot;x&quot;&gt; &#233;&#8364; (top view)</title>"),
              std::string::npos);
    // The drawn label is stricter than the title: space, less-than sign and quote each become an
    // underscore, giving three on either side of the x, while the ampersand stays and is escaped.
    EXPECT_NE(svg.find(">A&amp;B___x___&#233;&#8364;</text>"), std::string::npos) << svg;
    // XML 1.0 allows no control characters but tab, CR and LF, not even as references.
    EXPECT_NE(
        Script(*Find_Export_Format("svg"), image, {.Base_Name = "a\x01\x1B"}).find("<title>a   (top view)"),
        std::string::npos);
    // DXF group code 8 carries the layer name, in which the space of the base name becomes an
    // underscore.
    const std::string dxf = Script(*Find_Export_Format("dxf"), image, {.Base_Name = "my race"});
    EXPECT_NE(dxf.find("\r\n  8\r\nmy_race\r\n"), std::string::npos);
    EXPECT_NE(Script(*Find_Export_Format("dxf"), image, {.Base_Name = ""}).find("  2\r\n0\r\n"),
              std::string::npos)
        << "an empty name draws on layer 0";
    // OBJ: UTF-8 as its readers expect, and no "#" that would start a comment.
    const std::string obj =
        Script(*Find_Export_Format("obj"), image, {.By_Section = true, .Base_Name = "A#1 \u00E9\u20AC"});
    // The hash and the space each turn into an underscore, the accented letters stay as UTF-8, and
    // the final _0 is the section number.
    EXPECT_NE(obj.find("\r\no A_1_\u00E9\u20AC_0\r\n"), std::string::npos) << obj;
}

TEST(Writers, ghost_without_records) {
    const auto image = Image_Of(ghostgen::TGhost_Plan{});
    struct {
        const char* format;
        bool by_section;
        const char* whole; // the whole output, when given
        const char* has;   // else a part it must have
        const char* lacks; // and one it must not
    } cases[] = {
        {"scr", false, "_-Layer Make G\r\n\r\n_line\r\n\r\n"},
        {"scr", true, "\r\n"},
        {"ms", false,
         "max create mode\r\nGhost_0 = splineShape isSelected:false steps:1 adaptive:false\r\n"
         "Ghost_0.Name =  \"G\"\r\naddNewSpline Ghost_0\r\nUpdateShape Ghost_0\r\n"},
        {"ms", true, "max create mode\r\n"},
        {"csv", true, "record,section,time_raw,time_s,x,y,z,lap,sector,speed\r\n"},
        {"obj", false, nullptr, "# ", "\no "},
        {"dxf", true, nullptr, "ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", "POLYLINE"},
        {"svg", true, nullptr, "viewBox=\"0 0 1 1\"", "<polyline"},
    };
    // Rows with a whole text leave the last two members null, so those may be read only in the
    // else branch.
    for (const auto& c : cases) {
        const std::string out =
            Script(*Find_Export_Format(c.format), image, {.By_Section = c.by_section, .Base_Name = "G"});
        if (c.whole) {
            EXPECT_EQ(out, c.whole) << c.format << c.by_section;
        } else {
            EXPECT_NE(out.find(c.has), std::string::npos) << c.format << "\n" << out;
            EXPECT_EQ(out.find(c.lacks), std::string::npos) << c.format << "\n" << out;
        }
    }
    // An image of no bytes at all must give the same output as one that merely has no records.
    EXPECT_EQ(Script(Scr, {}, {.By_Section = true, .Base_Name = "G"}, TGhost_Kind::Ght), "\r\n")
        << "an empty image";
}

// The layer lines of a by-section AutoCAD script, in order.
std::vector<std::string> Layers(const std::string& script) {
    std::vector<std::string> layers;
    // 13 is the length of the searched prefix. In "_-Layer Make L_0" the carriage return is at 16,
    // so 16 - 0 - 13 = 3 characters, "L_0", are taken.
    for (std::size_t at = script.find("_-Layer Make "); at != std::string::npos;
         at = script.find("_-Layer Make ", at + 1))
        layers.push_back(script.substr(at + 13, script.find('\r', at) - at - 13));
    return layers;
}

// Keeps the rest of the Lap7 plan, from which the section table comes, and replaces only the
// records, so the times given here are measured against known entries.
TGhost_Plan With_Times(std::initializer_list<std::uint32_t> times) {
    TGhost_Plan plan = ghostgen::Lap7_Ghost();
    plan.Records.clear();
    // Raised before each use, and 65536 is written as 1.0, so the records lie at x = 1, 2, 3 and a
    // point in the output tells which record it came from.
    std::int32_t x = 0;
    for (const std::uint32_t t : times)
        plan.Records.push_back({t, x += 65536, 0, 0});
    return plan;
}

// Times count 65536 to the second, so the records are at 0.5, 4.0 and 4.5 s. The second has passed
// both 1.5 and 3.5 yet opens only L_1; the third opens L_2. Sections after the first start by
// repeating the previous record's point, hence 1.0 in both L_0 and L_1.
TEST(Writers, a_record_begins_at_most_one_section) {
    // table 0, 1.5 s, 3.5 s, ...: the record at 4.0 s begins section 1, the next one section 2
    const std::string script =
        Script(Scr, Image_Of(With_Times({32768, 262144, 294912})), {.By_Section = true, .Base_Name = "L"});
    EXPECT_EQ(script,
              "_-Layer Make L_0\r\n\r\n_line\r\n1.0000000000000,0.0000000000000,0.0000000000000\r\n\r\n"
              "_-Layer Make L_1\r\n\r\n_line\r\n1.0000000000000,0.0000000000000,0.0000000000000\r\n"
              "2.0000000000000,0.0000000000000,0.0000000000000\r\n\r\n"
              "_-Layer Make L_2\r\n\r\n_line\r\n2.0000000000000,0.0000000000000,0.0000000000000\r\n"
              "3.0000000000000,0.0000000000000,0.0000000000000\r\n\r\n");
}

// The table entries used here are 0, 98304 and then steps of 131072 up to 1277952, entry 10. A
// time equal to an entry already begins that section. Past entry 10 the next one is the sentinel,
// so 1300000 and 1400000 both stay in L_10.
TEST(Writers, sections_follow_the_record_times) {
    struct {
        const char* what;
        std::initializer_list<std::uint32_t> times;
        std::vector<std::string> layers;
    } cases[] = {
        {"all before the race", {0, 10, 20}, {"L_0"}},
        {"equal to an entry", {0, 98304, 229376}, {"L_0", "L_1", "L_2"}},
        {"a jump past several entries catches up one a record",
         {0, 98304, 1300000, 1300001, 1400000},
         {"L_0", "L_1", "L_2", "L_3", "L_4"}},
        {"after the finish (entry 10)",
         {0, 98304, 229376, 360448, 491520, 622592, 753664, 884736, 1015808, 1146880, 1277952, 1300000,
          1400000},
         {"L_0", "L_1", "L_2", "L_3", "L_4", "L_5", "L_6", "L_7", "L_8", "L_9", "L_10"}},
        {"the sentinel is the last", {0, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {"L_0", "L_1", "L_2", "L_3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layers(Script(Scr, Image_Of(With_Times(c.times)), {.By_Section = true, .Base_Name = "L"})),
                  c.layers)
            << c.what;

    // Far past the finish the sections catch up one a record, up to the sentinel's index 11.
    std::initializer_list<std::uint32_t> late = {0,          0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                                                 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                                                 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    const auto layers =
        Layers(Script(Scr, Image_Of(With_Times(late)), {.By_Section = true, .Base_Name = "L"}));
    // Fourteen records: the first is in section 0, the next eleven each move on by one, and the
    // last two must stay in section 11 instead of running past the table. The assertion also keeps
    // back() from being called on an empty vector.
    ASSERT_EQ(layers.size(), 12u);
    EXPECT_EQ(layers.back(), "L_11");
}

// An object costs four fixed lines in AutoCAD and five in MAXScript, plus one line a record. With
// 11 sections that makes 44 or 55 fixed lines, and the repeated points add one for each section
// but the first, 10 more: n + 54 and n + 65.
TEST(Writers, line_counts_follow_records_and_sections) {
    const auto image = Image_Of(ghostgen::Demo_Ghost());
    const std::size_t n = ghostgen::Demo_Ghost().Records.size();
    const std::size_t sections = 11; // before the race, nine sectors, after the finish
    const auto lines = [](const std::string& s) {
        return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    };
    EXPECT_EQ(lines(Script(Scr, image, {})), n + 4);
    EXPECT_EQ(lines(Script(Scr, image, {.By_Section = true, .Include_Inter_Sections = false})),
              n + 4 * sections);
    EXPECT_EQ(lines(Script(Scr, image, {.By_Section = true})), n + 4 * sections + sections - 1);
    EXPECT_EQ(lines(Script(Ms, image, {})), n + 5);
    EXPECT_EQ(lines(Script(Ms, image, {.By_Section = true, .Include_Inter_Sections = false})),
              n + 5 * sections);
    EXPECT_EQ(lines(Script(Ms, image, {.By_Section = true})), n + 5 * sections + sections - 1);
}

// A layer name loses each forbidden character to an underscore, so CR LF gives two. The MAXScript
// name keeps most of them, since it stands in quotes: only backslash and quote are escaped, and
// control characters are replaced. In both, the UTF-8 accented letter comes out as a single byte.
TEST(Writers, names_are_made_safe_for_the_script) {
    struct {
        const char* base;
        const char* layer; // AutoCAD
        const char* max;   // between the quotes of the name line
    } cases[] = {
        {"my race_Ann", "my_race_Ann", "my race_Ann"},
        {"a<b>c/d\\e\"f:g;h?i*j|k=l`m", "a_b_c_d_e_f_g_h_i_j_k_l_m", "a<b>c/d\\\\e\\\"f:g;h?i*j|k=l`m"},
        {"line\r\nbreak\ttab", "line__break_tab", "line__break_tab"},
        {"Ren\u00E9-#1.2", "Ren\xE9-#1.2", "Ren\xE9-#1.2"},
        {"del\x7F", "del_", "del_"},
        {"", "", ""},
    };
    const auto image = Image_Of(ghostgen::TGhost_Plan{});
    for (const auto& c : cases) {
        // Compares exactly the prefix, the layer name and the line end: for "del_" that is 13 + 4
        // + 2 = 19 characters. Including the line end catches a name that is too long.
        EXPECT_EQ(Script(Scr, image, {.Base_Name = c.base}).substr(0, 13 + std::strlen(c.layer) + 2),
                  std::string("_-Layer Make ") + c.layer + "\r\n")
            << c.base;
        EXPECT_NE(Script(Ms, image, {.Base_Name = c.base})
                      .find(std::string("Ghost_0.Name =  \"") + c.max + "\"\r\n"),
                  std::string::npos)
            << c.base;
    }
    const auto lap7 = Image_Of(ghostgen::Lap7_Ghost());
    // With an empty base name only the section suffix is left, so the layers still have distinct
    // names.
    EXPECT_EQ(Layers(Script(Scr, lap7, {.By_Section = true, .Base_Name = ""})),
              (std::vector<std::string>{"_0", "_1"}));
}

TEST(Writers, list_with_a_sink_passes_on_the_same_script_in_chunks) {
    const auto image = Image_Of(ghostgen::Demo_Ghost());
    for (const auto& format : Export_Formats) {
        TText_List whole;
        const TExport_Options options{.By_Section = true, .Base_Name = "D"};
        format.Write(TImage_Source(image, TGhost_Kind::Seq), whole, options);
        std::string streamed;
        std::size_t chunks = 0;
        TText_List list([&](std::string_view chunk) { streamed += chunk, ++chunks; }, 4096);
        format.Write(TImage_Source(image, TGhost_Kind::Seq), list, options);
        // Must be checked before Flush, which empties the list and would make this true whatever
        // was held during the writing.
        EXPECT_LT(list.Text().size(), 4096u) << "no more than a chunk is held";
        // Hands the sink the last partial chunk; without it the streamed text would lack its tail.
        list.Flush();
        EXPECT_EQ(streamed, whole.Text()) << format.Name;
        // Count covers the lines already passed on as well, not just those still held.
        EXPECT_EQ(list.Count(), whole.Count());
        // A loose lower bound that leaves room for chunks above 4096 bytes: a text of 20000 bytes
        // gives 20000 / 4096 / 2 = 2, so at least three chunks. One short enough to give 0 still
        // needs one chunk.
        EXPECT_GT(chunks, whole.Text().size() / 4096 / 2) << "the text is passed on as it grows";
    }
}

} // namespace
} // namespace trailscope
