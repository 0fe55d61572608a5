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
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CarCatalogue.h"
#include "CarFilePaths.h"
#include "CarFolder.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "LetterCase.h"
#include "RatioReport.h"
#include "SafeCopy.h"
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

// One scan of the catalogue as the window makes it; the count of its rows.
int ScanOnce(const std::string& game)
{
    CarRows list;
    CarFileTable carFiles;
    int carCount = 0;
    ScanCarFiles(game + "Porsche.exe", list, carFiles, carCount);
    benchmark::DoNotOptimize(list.names.data());
    return carCount;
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

// A copy of one file under a temporary name of its own in the same folder,
// with the source's last-write time; it takes its name only once the data of
// the whole batch is on disk (ReferencePlace).
bool ReferenceCopy(int folder, const std::string& from, const std::string& temporary)
{
    char buffer[CopyBlockSize];
    int in = openat(folder, from.c_str(), O_RDONLY | O_NOFOLLOW);
    if (in < 0) return false;
    int out = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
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
    return ok;
}

// The batch's copies on disk, then each moved to its name (over an existing
// file when replace), then the names on disk: the syncs the batch makes.
int ReferencePlace(int folder, const std::vector<std::pair<std::string, std::string>>& copies, bool replace)
{
    syncfs(folder);
    int placed = 0;
    for (const auto& [temporary, to] : copies)
        placed += renameat2(folder, temporary.c_str(), folder, to.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0;
    fsync(folder);
    return placed;
}

std::string ReferenceTemporary(std::size_t n) { return ".reference-" + std::to_string(n) + ".tmp"; }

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
    std::vector<std::pair<std::string, std::string>> copies;
    copies.reserve(names.size());
    for (const std::string& name : names) {
        std::string temporary = ReferenceTemporary(copies.size());
        if (ReferenceCopy(dfd, name, temporary)) copies.emplace_back(std::move(temporary), BackupFileName(name));
    }
    int done = ReferencePlace(dfd, copies, false);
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
    std::vector<std::pair<std::string, std::string>> copies;
    std::vector<std::string> copied;
    for (const std::string& name : listed.names) {
        const std::string backup = BackupFileName(name);
        if (!listed.listing.count(FoldedName(backup))) continue;
        std::string temporary = ReferenceTemporary(copies.size());
        if (!ReferenceCopy(dfd, backup, temporary)) continue;
        copies.emplace_back(std::move(temporary), name);
        copied.push_back(backup);
    }
    ReferencePlace(dfd, copies, true);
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
    CarRows list;
    CarFileTable carFiles;
    int carCount = 0;
};

int ListAll(const std::string& game)
{
    Run run(game);
    int backups = 0;
    for (int row = 1; row <= run.carCount; ++row)
        backups += LookAtCar(run.folder, run.carFiles[row]).backup.kind == BackupLook::Kind::Backup;
    benchmark::DoNotOptimize(backups);
    return run.carCount;
}

int UpdateAll(const std::string& game)
{
    Run run(game);
    std::vector<std::string> cars;
    for (int row = 1; row <= run.carCount; ++row) cars.push_back(run.carFiles[row]);
    int done = 0;
    for (const CarFailure& failure : PatchCarFiles(run.folder, cars, PatchMode::LowSpeed)) done += !failure.Failed();
    return done;
}

int RestoreAll(const std::string& game)
{
    Run run(game);
    std::vector<std::string> cars;
    for (int row = 1; row <= run.carCount; ++row)
        if (HasBackup(run.folder, run.carFiles[row])) cars.push_back(run.carFiles[row]);
    int restored = 0;
    for (const CarFailure& failure : RestoreCarFiles(run.folder, cars)) restored += !failure.Failed();
    return restored;
}

// The CPU time (user and system) this process has spent, in microseconds.
double ProcessMicroseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// One side of a pair: the timed run, which answers how many cars it did, and
// what untimed work puts the folder back before or after it.
struct Side {
    std::function<int(int cars)> run;
    std::function<void(int cars)> before;
    std::function<void(int cars)> after;
};

// Subject and reference one right after the other in every iteration, taking
// turns to go first, so that a slow spell of the shared machine (they come
// and go over seconds) falls on both of a pair. A repetition's ratio is that
// of their summed CPU times; its counters carry each side's cost per car.
void Paired(benchmark::State& state, const Side& subject, const Side& reference)
{
    const int cars = static_cast<int>(state.range(0));
    double spent[2] = {0, 0};
    // Kept from one repetition to the next: a repetition of a single
    // iteration (the largest folders) must not always start with the subject.
    static std::map<std::tuple<const Side*, const Side*, int>, std::int64_t> rounds;
    std::int64_t& round = rounds[{&subject, &reference, cars}];
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = static_cast<int>((round + turn) % 2);
            const Side& side = which == 0 ? subject : reference;
            if (side.before) {
                state.PauseTiming();
                side.before(cars);
                state.ResumeTiming();
            }
            const double start = ProcessMicroseconds();
            const int done = side.run(cars);
            spent[which] += ProcessMicroseconds() - start;
            if (done != cars) state.SkipWithError(which == 0 ? "the subject missed cars" : "the reference missed cars");
            if (side.after) {
                state.PauseTiming();
                side.after(cars);
                state.ResumeTiming();
            }
        }
        ++round;
    }
    const double perCar = static_cast<double>(state.iterations()) * cars;
    state.counters["ratio"] = spent[1] > 0 ? spent[0] / spent[1] : 0;
    state.counters["subject_us"] = spent[0] / perCar;
    state.counters["reference_us"] = spent[1] / perCar;
}

const Side ScanSide{[](int cars) { return ScanOnce(GameOf(cars)); }, {}, {}};
const Side ScanReferenceSide{[](int cars) { return ReferenceScan(CarFolderOf(GameOf(cars)), false); }, {}, {}};
const Side WorkScanSide{[](int cars) { return ScanOnce(WorkGameOf(cars)); }, {}, {}};
const Side ListSide{[](int cars) { return ListAll(WorkGameOf(cars)); }, {}, {}};
const Side ListReferenceSide{[](int cars) { return ReferenceScan(CarFolderOf(WorkGameOf(cars)), true); }, {}, {}};
// Each update is undone after it and each restore prepared before it, untimed,
// so that every run finds the folder as the one before it did.
void UndoUpdate(int cars) { RestoreAll(WorkGameOf(cars)); }
void PrepareRestore(int cars) { UpdateAll(WorkGameOf(cars)); }
const Side UpdateSide{[](int cars) { return UpdateAll(WorkGameOf(cars)); }, {}, UndoUpdate};
const Side UpdateReferenceSide{[](int cars) { return ReferenceUpdate(CarFolderOf(WorkGameOf(cars))); }, {}, UndoUpdate};
const Side RestoreSide{[](int cars) { return RestoreAll(WorkGameOf(cars)); }, PrepareRestore, {}};
const Side RestoreReferenceSide{[](int cars) { return ReferenceRestore(CarFolderOf(WorkGameOf(cars))); },
                                PrepareRestore, {}};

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
    auto pair = [](const char* name, int cars, const Side& subject, const Side& reference) {
        return benchmark::RegisterBenchmark(name, [&subject, &reference](benchmark::State& state) {
                   Paired(state, subject, reference);
               })
            ->Arg(cars)
            ->Unit(benchmark::kMillisecond);
    };
    for (int cars : CarFolderSizes) pair("Scan", cars, ScanSide, ScanReferenceSide);
    // A pair of whole runs of 100,000 cars takes seconds, their undoing as
    // long again: fewer repetitions.
    for (int cars : WorkFolderSizes) {
        const int repetitions = 5;
        pair("List", cars, ListSide, ListReferenceSide)->Repetitions(repetitions);
        pair("ListOverScan", cars, ListSide, WorkScanSide)->Repetitions(repetitions);
        pair("Update", cars, UpdateSide, UpdateReferenceSide)->Repetitions(repetitions);
        pair("Restore", cars, RestoreSide, RestoreReferenceSide)->Repetitions(repetitions);
    }
    benchmark::RegisterBenchmark("Copy", Copy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyReference", CopyReference)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CpPreserveTimestamps", CpPreserveTimestamps)->Unit(benchmark::kMillisecond);

    // Repeated and interleaved, so that a noisy moment of the shared machine
    // falls on no one benchmark alone.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    bench::RatioReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios of CPU time, pair by pair (median of repetitions, lowest .. highest):\n");
    auto perCar = [&](const std::string& name, const char* side) { return reporter.Counter(name, side).median; };
    for (int cars : CarFolderSizes) {
        const std::string label = "scan / least loop, " + std::to_string(cars) + " cars";
        bench::PrintRatio(label.c_str(), reporter.Counter("Scan" + SizeSuffix(cars), "ratio"), 1.15, true);
    }
    for (int cars : CarFolderSizes) {
        const std::string name = "Scan" + SizeSuffix(cars);
        std::printf("cost per car, %6d cars: scan %.3f us, least loop %.3f us\n", cars, perCar(name, "subject_us"),
                    perCar(name, "reference_us"));
    }
    struct Work { const char* name; const char* what; double limit; };
    const Work works[] = {{"List", "list", 0}, {"Update", "update --all", 1.3}, {"Restore", "restore --all", 0}};
    for (const Work& work : works) {
        for (int cars : WorkFolderSizes) {
            const std::string label = std::string(work.what) + " / least loop, " + std::to_string(cars) + " cars";
            const auto ratio = reporter.Counter(work.name + SizeSuffix(cars), "ratio");
            if (work.limit > 0)
                bench::PrintRatio(label.c_str(), ratio, work.limit, true);
            else
                PrintUntargeted(label.c_str(), ratio);
        }
    }
    for (int cars : WorkFolderSizes) {
        const std::string label = "list / scan alone, " + std::to_string(cars) + " cars";
        PrintUntargeted(label.c_str(), reporter.Counter("ListOverScan" + SizeSuffix(cars), "ratio"));
    }
    // The growth of the cost per car from the smallest folder to the largest,
    // for Quendrix and for the least loop on the same file system; their
    // quotient is that of the two sizes' ratios against the least loop.
    const int smallest = WorkFolderSizes[0];
    const int largest = WorkFolderSizes[sizeof WorkFolderSizes / sizeof WorkFolderSizes[0] - 1];
    for (const Work& work : works) {
        const std::string small = work.name + SizeSuffix(smallest);
        const std::string large = work.name + SizeSuffix(largest);
        for (int cars : WorkFolderSizes) {
            const std::string name = work.name + SizeSuffix(cars);
            std::printf("%-15s cost per car, %6d cars: %8.2f us, least loop %8.2f us\n", work.what, cars,
                        perCar(name, "subject_us"), perCar(name, "reference_us"));
        }
        const double growth = perCar(large, "subject_us") / perCar(small, "subject_us");
        const double referenceGrowth = perCar(large, "reference_us") / perCar(small, "reference_us");
        const auto atSmall = reporter.Counter(small, "ratio");
        const auto atLarge = reporter.Counter(large, "ratio");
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
