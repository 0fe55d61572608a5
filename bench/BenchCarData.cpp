// The catalogue scan, the command line's list, update of all cars and
// restore of all cars, and the copy with date, each against the least loop
// that its job needs on this system, measured in the same run; and the growth
// of the cost per car from 1,000 to 100,000 cars, against the least loop's own.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "RatioReport.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const int CarFolderSizes[] = {50, 1000, 10000, 100000};
// Folder sizes for the whole runs of list, update and restore.
const int WorkFolderSizes[] = {1000, 10000, 100000};
constexpr std::size_t CopySize = 64u << 20;

fs::path Root;
// The whole runs write every car and its backup: on a memory file system, so
// that what is measured is the program's cost per car, not the disk's writeback.
fs::path WorkRoot;

std::string GameOf(int cars) { return (Root / ("game" + std::to_string(cars))).string() + "/"; }
std::string WorkGameOf(int cars) { return (WorkRoot / ("work" + std::to_string(cars))).string() + "/"; }

void MakeFixtures()
{
    char pattern[] = "/tmp/quendrix-bench-XXXXXX";
    Root = mkdtemp(pattern);
    char workPattern[] = "/dev/shm/quendrix-bench-XXXXXX";
    const char* work = mkdtemp(workPattern);
    WorkRoot = work ? fs::path(work) : Root / "work";
    std::string car(300, '\0');
    std::vector<std::pair<std::string, int>> games;
    for (int cars : CarFolderSizes) games.emplace_back(GameOf(cars), cars);
    for (int cars : WorkFolderSizes) games.emplace_back(WorkGameOf(cars), cars);
    for (const auto& [game, cars] : games) {
        fs::path folder = fs::path(game) / "GAMEDATA" / "Simulation" / "AICarData";
        fs::create_directories(folder);
        for (int i = 0; i < cars; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "car%05d.ais", i);
            std::snprintf(car.data(), 30, "Car %d", i);
            std::ofstream(folder / name, std::ios::binary).write(car.data(), 300);
        }
    }
    std::ofstream big(Root / "big.bin", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 13);
    for (std::size_t written = 0; written < CopySize; written += block.size())
        big.write(block.data(), static_cast<std::streamsize>(block.size()));
}

struct CollectingList : CarList {
    std::vector<std::string> rows;
    void Append(const std::string& displayName) override { rows.push_back(ShownName(displayName)); }
};

void Scan(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    const std::string dialog = GameOf(cars) + "Porsche.exe";
    for (auto _ : state) {
        CollectingList list;
        CarFileTable carFiles;
        int carCount = 0;
        ScanCarFiles(dialog, list, carFiles, carCount);
        if (carCount != cars) state.SkipWithError("the scan missed cars");
        benchmark::DoNotOptimize(list.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * cars);
}

// The car folder's car file names (IsCarFileName), read once; dir stays
// open for the opens relative to it.
std::vector<std::string> CarNames(DIR* dir, std::unordered_set<std::string>* everyFolded = nullptr)
{
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (everyFolded) everyFolded->insert(FoldedName(entry->d_name));
        if (IsCarFileName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    return names;
}

// "/1000": the part of a benchmark's name that its folder size adds.
std::string SizeSuffix(int cars)
{
    std::string suffix = "/";
    suffix += std::to_string(cars);
    return suffix;
}

std::string CarFolderOf(const std::string& game) { return game + "GAMEDATA/Simulation/AICarData/"; }

// The least the scan's job needs: list the folder once, then open each car
// relative to the folder's descriptor (for writing, as a read-only car must
// fail), read its 30-byte name field and close it, keeping name and row. Root
// may open a read-only file for writing, so a run as root must also look at
// the car's permissions to refuse it, as the scan does.
bool MayBeWritten(int fd)
{
    static const bool privileged = geteuid() == 0;
    if (!privileged) return true;
    struct stat st;
    return fstat(fd, &st) == 0 && (st.st_mode & 0222) != 0;
}

int ReferenceScan(const std::string& folder, bool lookUpBackups)
{
    std::vector<std::string> rows;
    std::unordered_set<std::string> listing;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return -1;
    const std::vector<std::string> names = CarNames(dir, lookUpBackups ? &listing : nullptr);
    int backups = 0;
    for (const std::string& name : names) {
        char field[30];
        int fd = openat(dirfd(dir), name.c_str(), O_RDWR | O_NOFOLLOW);
        const bool read30 = fd >= 0 && MayBeWritten(fd) && read(fd, field, 30) == 30;
        if (fd >= 0) close(fd);
        if (!read30) break;
        rows.emplace_back(field, strnlen(field, 30));
        if (lookUpBackups) backups += listing.count(FoldedName(BackupFileName(name))) != 0;
    }
    closedir(dir);
    benchmark::DoNotOptimize(backups);
    return static_cast<int>(rows.size());
}

void ScanReference(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    const std::string folder = CarFolderOf(GameOf(cars));
    for (auto _ : state)
        if (ReferenceScan(folder, false) != cars) state.SkipWithError("the reference missed cars");
    state.SetItemsProcessed(state.iterations() * cars);
}

// A copy of one file to a new name in the same folder, through a temporary
// file, with the source's last-write time; over an existing file when replace.
bool ReferenceCopy(int folder, const std::string& from, const std::string& to, bool replace)
{
    static const char temporary[] = ".reference.tmp";
    char buffer[CopyBlockSize];
    int in = openat(folder, from.c_str(), O_RDONLY | O_NOFOLLOW);
    if (in < 0) return false;
    int out = openat(folder, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    bool ok = out >= 0;
    ssize_t got;
    while (ok && (got = read(in, buffer, sizeof buffer)) > 0) ok = write(out, buffer, static_cast<std::size_t>(got)) == got;
    struct stat st;
    if (ok && fstat(in, &st) == 0) {
        struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        futimens(out, times);
    }
    if (out >= 0) close(out);
    close(in);
    if (ok) ok = renameat2(folder, temporary, folder, to.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0;
    return ok;
}

// The rows a command prints: each car's name field, as the least scan reads it.
int ReadNameFields(int folder, const std::vector<std::string>& names)
{
    int read30 = 0;
    for (const std::string& name : names) {
        char field[30];
        int fd = openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW);
        if (fd < 0) continue;
        read30 += MayBeWritten(fd) && read(fd, field, 30) == 30;
        close(fd);
    }
    return read30;
}

// What the update and the restore both begin with: the car folder open and
// listed once (with every name folded, for the backup look-ups, when asked),
// and the rows they print read.
struct ListedFolder {
    ListedFolder(const std::string& folder, bool foldEvery) : dir(opendir(folder.c_str()))
    {
        if (!dir) return;
        names = CarNames(dir, foldEvery ? &listing : nullptr);
        benchmark::DoNotOptimize(ReadNameFields(dirfd(dir), names));
    }
    ~ListedFolder()
    {
        if (dir) closedir(dir);
    }
    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;
    DIR* dir;
    std::unordered_set<std::string> listing;
    std::vector<std::string> names;
};

// The least an update of every car needs: the rows it prints, each car
// copied to its backup through a temporary file, one sync for the batch,
// then each car patched in one write over its table's span.
int ReferenceUpdate(const std::string& folder)
{
    ListedFolder listed(folder, false);
    if (!listed.dir) return -1;
    const int dfd = dirfd(listed.dir);
    const std::vector<std::string>& names = listed.names;
    int done = 0;
    for (const std::string& name : names) done += ReferenceCopy(dfd, name, BackupFileName(name), false);
    syncfs(dfd);
    const PatchTable& table = PatchTableOf(PatchMode::LowSpeed);
    const std::uint32_t first = table.positions.front();
    std::vector<unsigned char> span(table.positions.back() - first + 1);
    for (const std::string& name : names) {
        int fd = openat(dfd, name.c_str(), O_RDWR | O_NOFOLLOW);
        if (fd < 0) continue;
        ssize_t got = pread(fd, span.data(), span.size(), first);
        if (got < static_cast<ssize_t>(span.size())) std::fill(span.begin() + (got < 0 ? 0 : got), span.end(), 0);
        for (std::uint32_t position : table.positions) span[position - first] = table.value;
        if (pwrite(fd, span.data(), span.size(), first) != static_cast<ssize_t>(span.size())) --done;
        close(fd);
    }
    return done;
}

// The least a restore of every car that has a backup needs: the rows it
// prints, the backup copied over the car through a temporary file, one sync,
// the backup deleted.
int ReferenceRestore(const std::string& folder)
{
    ListedFolder listed(folder, true);
    if (!listed.dir) return -1;
    const int dfd = dirfd(listed.dir);
    int restored = 0;
    std::vector<std::string> copied;
    for (const std::string& name : listed.names) {
        const std::string backup = BackupFileName(name);
        if (!listed.listing.count(FoldedName(backup))) continue;
        if (ReferenceCopy(dfd, backup, name, true)) copied.push_back(backup);
    }
    syncfs(dfd);
    for (const std::string& backup : copied) restored += unlinkat(dfd, backup.c_str(), 0) == 0;
    return restored;
}

// The command line's runs, step by step as quendrix-cli takes them: the
// folder held and read once, the scan, then the work on every car.
struct Run {
    explicit Run(const std::string& game) : folder(game)
    {
        ScanCarFiles(folder, list, carFiles, carCount);
    }
    CarFolderSession folder;
    CollectingList list;
    CarFileTable carFiles;
    int carCount = 0;
};

int ListAll(const std::string& game)
{
    Run run(game);
    int backups = 0;
    for (int row = 1; row <= run.carCount; ++row)
        backups += LookAtBackup(run.folder, run.carFiles[row]).kind == BackupLook::Kind::Backup;
    benchmark::DoNotOptimize(backups);
    return run.carCount;
}

int UpdateAll(const std::string& game)
{
    Run run(game);
    std::vector<std::string> cars;
    for (int row = 1; row <= run.carCount; ++row) cars.push_back(run.carFiles[row]);
    int done = 0;
    for (const std::string& failure : PatchCarFiles(run.folder, cars, PatchMode::LowSpeed)) done += failure.empty();
    return done;
}

int RestoreAll(const std::string& game)
{
    Run run(game);
    std::vector<std::string> cars;
    for (int row = 1; row <= run.carCount; ++row)
        if (HasBackup(run.folder, run.carFiles[row])) cars.push_back(run.carFiles[row]);
    int restored = 0;
    for (const std::string& failure : RestoreCarFiles(run.folder, cars)) restored += failure.empty();
    return restored;
}

void ListCars(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (ListAll(WorkGameOf(cars)) != cars) state.SkipWithError("the list missed cars");
    state.SetItemsProcessed(state.iterations() * cars);
}

// The scan alone on the same folder, for the list's overhead beyond it.
void ScanCars(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    const std::string dialog = WorkGameOf(cars) + "Porsche.exe";
    for (auto _ : state) {
        CollectingList list;
        CarFileTable carFiles;
        int carCount = 0;
        ScanCarFiles(dialog, list, carFiles, carCount);
        if (carCount != cars) state.SkipWithError("the scan missed cars");
    }
    state.SetItemsProcessed(state.iterations() * cars);
}

// Each run leaves the folder as it found it: the other half, untimed, puts it
// back, after the timed half (an update) or before it (a restore).
void TimedAndUndone(benchmark::State& state, bool undoneAfter, const std::function<int(int cars)>& timed,
                    const std::function<void(int cars)>& undo, const char* missed)
{
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!undoneAfter) {
            state.PauseTiming();
            undo(cars);
            state.ResumeTiming();
        }
        if (timed(cars) != cars) state.SkipWithError(missed);
        if (undoneAfter) {
            state.PauseTiming();
            undo(cars);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * cars);
}

void UpdateCars(benchmark::State& state)
{
    TimedAndUndone(
        state, true, [](int cars) { return UpdateAll(WorkGameOf(cars)); },
        [](int cars) { RestoreAll(WorkGameOf(cars)); }, "the update missed cars");
}

void RestoreCars(benchmark::State& state)
{
    TimedAndUndone(
        state, false, [](int cars) { return RestoreAll(WorkGameOf(cars)); },
        [](int cars) { UpdateAll(WorkGameOf(cars)); }, "the restore missed cars");
}

void ListReference(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    const std::string folder = CarFolderOf(WorkGameOf(cars));
    for (auto _ : state)
        if (ReferenceScan(folder, true) != cars) state.SkipWithError("the reference missed cars");
    state.SetItemsProcessed(state.iterations() * cars);
}

void UpdateReference(benchmark::State& state)
{
    TimedAndUndone(
        state, true, [](int cars) { return ReferenceUpdate(CarFolderOf(WorkGameOf(cars))); },
        [](int cars) { RestoreAll(WorkGameOf(cars)); }, "the reference missed cars");
}

void RestoreReference(benchmark::State& state)
{
    TimedAndUndone(
        state, false, [](int cars) { return ReferenceRestore(CarFolderOf(WorkGameOf(cars))); },
        [](int cars) { UpdateAll(WorkGameOf(cars)); }, "the reference missed cars");
}

void Copy(benchmark::State& state)
{
    const std::string source = (Root / "big.bin").string();
    const std::string copy = (Root / "copy.bin").string();
    for (auto _ : state)
        if (!testsupport::CopyFileWithDate(source, copy)) state.SkipWithError("the copy failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CopySize));
}

// A plain read and write loop with the same block size.
void CopyReference(benchmark::State& state)
{
    const std::string source = (Root / "big.bin").string();
    const std::string copy = (Root / "copy.bin").string();
    std::vector<char> buffer(CopyBlockSize);
    for (auto _ : state) {
        int in = open(source.c_str(), O_RDONLY);
        int out = open(copy.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
        ssize_t got;
        while ((got = read(in, buffer.data(), buffer.size())) > 0)
            if (write(out, buffer.data(), static_cast<std::size_t>(got)) != got) state.SkipWithError("short write");
        close(out);
        close(in);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CopySize));
}

// For context only: the system's own copy, process start included.
void CpPreserveTimestamps(benchmark::State& state)
{
    const std::string command =
        "cp --preserve=timestamps '" + (Root / "big.bin").string() + "' '" + (Root / "cp.bin").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(CopySize));
}

// A ratio that the targets do not bound, for context.
void PrintUntargeted(const char* what, const bench::RatioReporter::Ratio& r)
{
    if (r.valid)
        std::printf("%-44s  %6.3f  (%.3f .. %.3f)\n", what, r.median, r.low, r.high);
    else
        std::printf("%-44s  no result\n", what);
}

}  // namespace

int main(int argc, char** argv)
{
    MakeFixtures();
    for (int cars : CarFolderSizes) {
        benchmark::RegisterBenchmark("Scan", Scan)->Arg(cars)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("ScanReference", ScanReference)->Arg(cars)->Unit(benchmark::kMicrosecond);
    }
    // A whole run of 100,000 cars takes seconds: fewer repetitions.
    for (int cars : WorkFolderSizes) {
        const int repetitions = cars >= 100000 ? 3 : 5;
        benchmark::RegisterBenchmark("ListCars", ListCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("ListReference", ListReference)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("ScanCars", ScanCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("UpdateCars", UpdateCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("UpdateReference", UpdateReference)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("RestoreCars", RestoreCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("RestoreReference", RestoreReference)->Arg(cars)
            ->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
    }
    benchmark::RegisterBenchmark("Copy", Copy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyReference", CopyReference)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CpPreserveTimestamps", CpPreserveTimestamps)->Unit(benchmark::kMillisecond);

    // Repeated and interleaved, so that a noisy moment of the shared machine
    // falls on subject and reference alike.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    bench::RatioReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios (median of repetitions, lowest .. highest):\n");
    for (int cars : CarFolderSizes) {
        std::string label = "scan / least loop, " + std::to_string(cars) + " cars";
        bench::PrintRatio(label.c_str(),
                          reporter.Compare("Scan" + SizeSuffix(cars), "ScanReference" + SizeSuffix(cars)),
                          1.15, true);
    }
    for (int cars : CarFolderSizes) {
        double perCar = reporter.MedianTime("Scan" + SizeSuffix(cars)) / cars;
        double referencePerCar = reporter.MedianTime("ScanReference" + SizeSuffix(cars)) / cars;
        std::printf("cost per car, %6d cars: scan %.3f us, least loop %.3f us\n", cars, perCar, referencePerCar);
    }
    struct Work { const char* subject; const char* reference; const char* what; double limit; };
    const Work works[] = {{"ListCars", "ListReference", "list", 0},
                          {"UpdateCars", "UpdateReference", "update --all", 1.3},
                          {"RestoreCars", "RestoreReference", "restore --all", 0}};
    for (const Work& work : works) {
        for (int cars : WorkFolderSizes) {
            const std::string n = SizeSuffix(cars);
            const std::string label = std::string(work.what) + " / least loop, " + std::to_string(cars) + " cars";
            const auto ratio = reporter.Compare(work.subject + n, work.reference + n);
            if (work.limit > 0)
                bench::PrintRatio(label.c_str(), ratio, work.limit, true);
            else
                PrintUntargeted(label.c_str(), ratio);
        }
    }
    for (int cars : WorkFolderSizes) {
        const std::string n = SizeSuffix(cars);
        const std::string label = "list / scan alone, " + std::to_string(cars) + " cars";
        PrintUntargeted(label.c_str(), reporter.Compare("ListCars" + n, "ScanCars" + n));
    }
    // The growth of the cost per car from the smallest folder to the largest,
    // for Quendrix and for the least loop on the same file system; their
    // quotient is that of the two sizes' ratios against the least loop.
    const int smallest = WorkFolderSizes[0];
    const int largest = WorkFolderSizes[sizeof WorkFolderSizes / sizeof WorkFolderSizes[0] - 1];
    for (const Work& work : works) {
        const std::string small = SizeSuffix(smallest);
        const std::string large = SizeSuffix(largest);
        for (int cars : WorkFolderSizes) {
            const std::string n = SizeSuffix(cars);
            std::printf("%-15s cost per car, %6d cars: %8.2f us, least loop %8.2f us\n", work.what, cars,
                        reporter.MedianTime(work.subject + n) * 1000.0 / cars,
                        reporter.MedianTime(work.reference + n) * 1000.0 / cars);
        }
        const double growth = (reporter.MedianTime(work.subject + large) / largest) /
                              (reporter.MedianTime(work.subject + small) / smallest);
        const double referenceGrowth = (reporter.MedianTime(work.reference + large) / largest) /
                                       (reporter.MedianTime(work.reference + small) / smallest);
        const auto atSmall = reporter.Compare(work.subject + small, work.reference + small);
        const auto atLarge = reporter.Compare(work.subject + large, work.reference + large);
        bench::RatioReporter::Ratio quotient;
        quotient.valid = atSmall.valid && atLarge.valid;
        if (quotient.valid) {
            quotient.median = atLarge.median / atSmall.median;
            quotient.low = atLarge.low / atSmall.high;
            quotient.high = atLarge.high / atSmall.low;
        }
        std::printf("%-15s growth per car %d -> %d cars: %.2f, least loop %.2f\n", work.what, smallest, largest,
                    growth, referenceGrowth);
        const std::string label = std::string(work.what) + " growth / least loop's growth";
        bench::PrintRatio(label.c_str(), quotient, 1.2, true);
    }
    auto copy = reporter.Compare("CopyReference", "Copy");  // throughput ratio
    bench::PrintRatio("copy throughput / plain loop, 64 MiB", copy, 0.9, false);
    std::printf("cp --preserve=timestamps, 64 MiB: %.1f ms (plain loop %.1f ms)\n",
                reporter.MedianTime("CpPreserveTimestamps"), reporter.MedianTime("CopyReference"));

    std::error_code ignored;
    fs::remove_all(Root, ignored);
    fs::remove_all(WorkRoot, ignored);
    return 0;
}
