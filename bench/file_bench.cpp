// OpenFile and SaveFile of the real view against the least the system calls
// can cost, on the build folder's file system and on a tmpfs.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "state/translate.h"
#include "floor.h"
#include "state/state.h"
#include "micro.h"
#include "program.h"

namespace {

// A folder to measure in. Image() gives a usable path only once Prepare has set Folder. The
// clean-up keeps a reference to the place, so it must outlive the benchmarks, as the two globals
// below do.
struct TPlace {
    const char* Root;
    std::string Folder;  // made on first use, removed at the end
    std::string Image() const { return Folder + "/IMAGE.BIN"; }
};

TPlace BuildFolder{ZANDREL_BENCH_DIR, {}};
TPlace Shm{"/dev/shm", {}};

// The name goes into the row titles and also picks the goal for saving. A path that cannot be
// queried gives "?", which is treated like a disk.
std::string FileSystemName(const char* path)
{
    struct statfs fs;
    if (statfs(path, &fs) != 0)
        return "?";
    // Made unsigned because the btrfs number has its top bit set and would be negative in a signed
    // 32-bit field, matching no case.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: return "other";
    }
}

// Returns an empty string when the folder cannot be made, which callers must check; the next call
// then tries again. Later calls for the same place return at once and leave the image as it is.
const std::string& Prepare(TPlace& place)
{
    if (place.Folder.empty()) {
        std::string pattern = std::string(place.Root) + "/zandrel-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return place.Folder;
        // Set before the image is written, as Image() builds its path from it.
        place.Folder = pattern;
        LoadSineWave();
        translate_out();
        std::ofstream(place.Image(), std::ios::binary).write(reinterpret_cast<const char*>(buffer), IMAGE_SIZE);
        // The files go first, since rmdir removes only an empty folder. Unlinking one that does
        // not exist merely fails.
        AtEnd([&place] {
            unlink(place.Image().c_str());
            unlink((place.Image() + ".floor").c_str());
            rmdir(place.Folder.c_str());
        });
    }
    return place.Folder;
}

// One window, built on first use and shared by the benchmarks. It is released through AtEnd, while
// the application still exists; left to static destruction, it would go after main.
TProgramWindow& Window()
{
    static std::unique_ptr<TProgramWindow> w;
    if (!w) {
        w = std::make_unique<TProgramWindow>();
        AtEnd([] { w.reset(); });
    }
    return *w;
}

void Name(TMyWindow& view, const std::string& path)
{
    // strncpy writes no terminator when the path fills the space, so the last byte is set by hand.
    // A longer path is cut short.
    std::strncpy(view.FileData->FileName, path.c_str(), view.FileData->MaxPath - 1);
    view.FileData->FileName[view.FileData->MaxPath - 1] = 0;
}

void OpenFile(benchmark::State& state, TPlace& place)
{
    if (Prepare(place).empty())
        return state.SkipWithError("no folder");
    TMyWindow& view = Window().View();
    Name(view, place.Image());
    for (auto _ : state) {
        view.OpenFile();
        benchmark::ClobberMemory();
    }
    // Looked at after the loop, to keep the check out of the timing; it tells of the last open.
    if (IsNewFile)
        state.SkipWithError("OpenFile failed");
}

void OpenFloor(benchmark::State& state, TPlace& place)
{
    if (Prepare(place).empty())
        return state.SkipWithError("no folder");
    for (auto _ : state) {
        if (!ReadImageFloor(place.Image(), valeur))
            return state.SkipWithError("read failed");
        benchmark::ClobberMemory();
    }
}

void SaveFile(benchmark::State& state, TPlace& place)
{
    if (Prepare(place).empty())
        return state.SkipWithError("no folder");
    TMyWindow& view = Window().View();
    Name(view, place.Image());
    // A failed save would open a message box and wait for an answer: try
    // the folder first.
    if (!SaveImageFloor(place.Image(), valeur))
        return state.SkipWithError("the folder cannot be written");
    for (auto _ : state) {
        // Set again on each pass, so that a cleared flag afterwards shows that this very save
        // succeeded.
        IsDirty = 1;
        view.SaveFile();
        if (IsDirty)
            return state.SkipWithError("SaveFile failed");
    }
}

void SaveFloor(benchmark::State& state, TPlace& place)
{
    if (Prepare(place).empty())
        return state.SkipWithError("no folder");
    for (auto _ : state) {
        if (!SaveImageFloor(place.Image(), valeur))
            return state.SkipWithError("write failed");
    }
}

// One plain function for each pair of operation and place, because BENCHMARK names a benchmark
// after its function. AddGoal below finds them by these names, so a renamed function needs its
// string changed too.
void BM_OpenFileBuildFolder(benchmark::State& s) { OpenFile(s, BuildFolder); }
void BM_OpenFloorBuildFolder(benchmark::State& s) { OpenFloor(s, BuildFolder); }
void BM_OpenFileShm(benchmark::State& s) { OpenFile(s, Shm); }
void BM_OpenFloorShm(benchmark::State& s) { OpenFloor(s, Shm); }
void BM_SaveFileBuildFolder(benchmark::State& s) { SaveFile(s, BuildFolder); }
void BM_SaveFloorBuildFolder(benchmark::State& s) { SaveFloor(s, BuildFolder); }
void BM_SaveFileShm(benchmark::State& s) { SaveFile(s, Shm); }
void BM_SaveFloorShm(benchmark::State& s) { SaveFloor(s, Shm); }
BENCHMARK(BM_OpenFileBuildFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFloorBuildFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFileShm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFloorShm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFileBuildFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFloorBuildFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFileShm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFloorShm)->Unit(benchmark::kMicrosecond);

// The initializer runs for its effect: it registers the goals during static initialization, and
// the value itself carries nothing.
const bool Registered = [] {
    const std::string build = FileSystemName(ZANDREL_BENCH_DIR);
    const std::string shm = FileSystemName("/dev/shm");
    AddGoal("OpenFile of a 2048-byte image, " + build, "BM_OpenFileBuildFolder", "BM_OpenFloorBuildFolder", 3.0);
    AddGoal("OpenFile of a 2048-byte image, " + shm, "BM_OpenFileShm", "BM_OpenFloorShm", 3.0);
    // Where the disk syncs, both wait for it: the rest must stay small beside it.
    AddGoal("SaveFile, " + build, "BM_SaveFileBuildFolder", "BM_SaveFloorBuildFolder", build == "tmpfs" ? 3.0 : 1.5);
    // A tmpfs has no disk to wait for, so the program's own work is a larger share of the time and
    // 3.0 is allowed; elsewhere the goal is 1.5.
    AddGoal("SaveFile, " + shm, "BM_SaveFileShm", "BM_SaveFloorShm", shm == "tmpfs" ? 3.0 : 1.5);
    return true;
}();

}  // namespace
