// Each figure is meant to be read against its baseline, measured side by side in the same run.
// The ghost comes from TRAILSCOPE_BENCH_GHOST (a .SEQ file, made by bench/run).

#include "Coordinate_Text.h"
#include "Delta.h"
#include "Delta_Export.h"
#include "Export_Command.h"
#include "Ghost_Builder.h"
#include "Memory_IO.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace trailscope;

namespace {

// A fresh folder for one benchmark, removed with it.
struct TBench_Dir {
    std::string Path;
    TBench_Dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trailscope-bench-XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TBench_Dir() { std::filesystem::remove_all(Path); }
};

const std::vector<std::int32_t>& Stored_Coordinates() {
    static const std::vector<std::int32_t> values = [] {
        std::vector<std::int32_t> v(3000000);
        std::mt19937 random(42);
        // Track-sized coordinates (within a few kilometres) with every fraction.
        std::uniform_int_distribution<std::int32_t> coordinate(-5000 * 65536, 5000 * 65536);
        for (auto& x : v)
            x = coordinate(random);
        return v;
    }();
    return values;
}

void BM_Coordinate_Text(benchmark::State& state) {
    char buffer[32];
    for (auto _ : state)
        for (const std::int32_t v : Stored_Coordinates()) {
            char* end = Append_Coordinate(buffer, v);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Stored_Coordinates().size()));
}
BENCHMARK(BM_Coordinate_Text)->Unit(benchmark::kMillisecond);

void BM_Coordinate_Snprintf(benchmark::State& state) {
    char buffer[64];
    for (auto _ : state)
        for (const std::int32_t v : Stored_Coordinates()) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.13f", v / 65536.0));
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Stored_Coordinates().size()));
}
BENCHMARK(BM_Coordinate_Snprintf)->Unit(benchmark::kMillisecond);

const std::string& Ghost_Path() {
    static const std::string path = [] {
        const char* p = std::getenv("TRAILSCOPE_BENCH_GHOST");
        return std::string(p ? p : "");
    }();
    return path;
}

const TFlexible_Byte_Array& Ghost() {
    static const TFlexible_Byte_Array image = [] {
        TFlexible_Byte_Array i;
        if (Load_File_To_Array(Ghost_Path(), i) != Load_Ok)
            std::abort();
        return i;
    }();
    return image;
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        TFlexible_Byte_Array image;
        if (Load_File_To_Array(Ghost_Path(), image) != Load_Ok)
            state.SkipWithError("cannot load");
        benchmark::DoNotOptimize(image.data());
    }
}

// The limit: one read of the whole file into fresh memory.
void BM_Load_Baseline_Plain_Read(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = ::open(Ghost_Path().c_str(), O_RDONLY);
        struct stat st {};
        ::fstat(fd, &st);
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < std::size_t(st.st_size)) {
            const ssize_t n = ::read(fd, buffer.get() + got, std::size_t(st.st_size) - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
}

void BM_Export(benchmark::State& state, const char* format) {
    TBench_Dir dir;
    const TExport_Format& writer = *Find_Export_Format(format);
    const TExport_Options options{.By_Section = true, .Base_Name = "Bench_Bot"};
    Ghost();
    for (auto _ : state)
        Save_Export(TImage_Source(Ghost(), TGhost_Kind::Seq), writer, options,
                    Export_File_Path(writer, options, dir.Path));
}

// The limit: the finished bytes, ready in memory, written with one write; with_sync adds the
// fdatasync that a durable atomic replacement needs before its rename.
void BM_Export_Baseline(benchmark::State& state, const char* format, bool with_sync) {
    TBench_Dir dir;
    TText_List finished;
    Write_Export(TImage_Source(Ghost(), TGhost_Kind::Seq), *Find_Export_Format(format), {.By_Section = true},
                 finished);
    const std::string bytes(finished.Text());
    const std::string path = dir.Path + "/baseline";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            state.SkipWithError("cannot write");
        if (with_sync)
            ::fdatasync(fd);
        ::close(fd);
    }
    state.counters["bytes"] = double(bytes.size());
}

// The time delta between two ghosts of a million records: the bench ghost's line, sampled once
// 1,000,000 and once 990,000 times (another pace), its race from 0 so that its records cover it.
struct TDelta_Ghost {
    TFlexible_Byte_Array Image;
    std::shared_ptr<const TTrack> Track;
};

TDelta_Ghost Delta_Ghost(std::size_t records) {
    ghostgen::TGhost_Plan plan = ghostgen::Large_Ghost(records);
    plan.Before_Race = 0;
    plan.Sectors[2][3] -= ghostgen::Seconds(0.1);
    const auto bytes = ghostgen::Build_Ghost(plan);
    TDelta_Ghost ghost{TFlexible_Byte_Array(bytes.begin(), bytes.end()), nullptr};
    ghost.Track = std::make_shared<const TTrack>(Build_Track(TImage_Source(ghost.Image, TGhost_Kind::Seq)));
    return ghost;
}

const std::array<TDelta_Ghost, 2>& Delta_Ghosts() {
    static const std::array<TDelta_Ghost, 2> ghosts = {Delta_Ghost(1000000), Delta_Ghost(990000)};
    return ghosts;
}

void BM_Delta(benchmark::State& state, int lap) {
    const auto& [reference, other] = Delta_Ghosts();
    const TImage_Source a(reference.Image, TGhost_Kind::Seq), b(other.Image, TGhost_Kind::Seq);
    for (auto _ : state) {
        const TTime_Delta delta =
            Compute_Delta(reference.Track, a.Race(), other.Track, b.Race(), {.Lap = lap});
        benchmark::DoNotOptimize(delta.Length);
    }
}

// Every sample made once, as a listing of them would.
void BM_Delta_Samples(benchmark::State& state) {
    const auto& [reference, other] = Delta_Ghosts();
    const TImage_Source a(reference.Image, TGhost_Kind::Seq), b(other.Image, TGhost_Kind::Seq);
    const TTime_Delta delta = Compute_Delta(reference.Track, a.Race(), other.Track, b.Race());
    for (auto _ : state)
        for (std::size_t i = 0; i < delta.Sample_Count(); ++i)
            benchmark::DoNotOptimize(delta.Sample(i).Other_Place);
    state.SetItemsProcessed(state.iterations() * std::int64_t(delta.Sample_Count()));
}

// Rows a unit apart over the race (some 40,000 of a million records), as delta --step 1 writes
// them: each row costs a search of the curves, not a walk from their start; against the samples.
void BM_Delta_Stepped_Rows(benchmark::State& state) {
    const auto& [reference, other] = Delta_Ghosts();
    const TImage_Source a(reference.Image, TGhost_Kind::Seq), b(other.Image, TGhost_Kind::Seq);
    const TTime_Delta delta = Compute_Delta(reference.Track, a.Race(), other.Track, b.Race());
    for (auto _ : state) {
        TText_List rows([](std::string_view chunk) { benchmark::DoNotOptimize(chunk.data()); });
        Delta_To_Csv(delta, 1, rows);
        rows.Flush();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(Delta_Row_Count(delta.Length, 1)));
}

// The baseline: the two tracks that the delta is made from, read from the ghosts.
void BM_Delta_Baseline_Build_Tracks(benchmark::State& state) {
    const auto& [reference, other] = Delta_Ghosts();
    for (auto _ : state)
        for (const TDelta_Ghost* ghost : {&reference, &other})
            benchmark::DoNotOptimize(
                Build_Track(TImage_Source(ghost->Image, TGhost_Kind::Seq)).Points.data());
}

BENCHMARK_CAPTURE(BM_Delta, race, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Delta, lap_2, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delta_Samples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delta_Stepped_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delta_Baseline_Build_Tracks)->Unit(benchmark::kMillisecond);

void Register() {
    if (Ghost_Path().empty())
        return;
    benchmark::RegisterBenchmark("BM_Load", BM_Load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Load_Baseline_Plain_Read", BM_Load_Baseline_Plain_Read)
        ->Unit(benchmark::kMillisecond);
    for (const char* format : {"scr", "ms"}) {
        benchmark::RegisterBenchmark((std::string("BM_Export/") + format).c_str(), BM_Export, format)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Export_Baseline_One_Write/") + format).c_str(),
                                     BM_Export_Baseline, format, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Export_Baseline_One_Write_Sync/") + format).c_str(),
                                     BM_Export_Baseline, format, true)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
