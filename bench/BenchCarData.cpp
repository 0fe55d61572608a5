// The catalogue scan and the copy with date, each against the least that its
// job needs, measured in the same run; and the cost per car of the
// command line's list, update of all cars and restore of all cars, at three
// folder sizes, to show that it stays flat.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CarCatalogue.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "RatioReport.h"

namespace {

namespace fs = std::filesystem;

const int CarFolderSizes[] = {50, 1000, 10000};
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

// The least the scan's job needs: list the folder once, then open, read the
// 30-byte name field from and close each car file, keeping name and row.
void ScanReference(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    const std::string folder = GameOf(cars) + "/GAMEDATA/Simulation/AICarData/";
    for (auto _ : state) {
        std::vector<std::string> names, rows;
        DIR* dir = opendir(folder.c_str());
        while (dirent* entry = readdir(dir)) {
            std::size_t length = std::strlen(entry->d_name);
            if (length > 4 && strcasecmp(entry->d_name + length - 4, ".ais") == 0)
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
        for (const std::string& name : names) {
            char field[30];
            int fd = open((folder + name).c_str(), O_RDWR);
            if (fd < 0 || read(fd, field, 30) != 30) state.SkipWithError("reference read failed");
            close(fd);
            rows.emplace_back(field, strnlen(field, 30));
        }
        if (static_cast<int>(rows.size()) != cars) state.SkipWithError("the reference missed cars");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * cars);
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
    for (int row = 1; row <= run.carCount; ++row) backups += HasBackup(run.folder, run.carFiles[row]);
    benchmark::DoNotOptimize(backups);
    return run.carCount;
}

int UpdateAll(const std::string& game)
{
    Run run(game);
    for (int row = 1; row <= run.carCount; ++row) PatchCarFile(run.folder, run.carFiles[row], PatchMode::LowSpeed);
    return run.carCount;
}

int RestoreAll(const std::string& game)
{
    Run run(game);
    int restored = 0;
    for (int row = 1; row <= run.carCount; ++row) {
        if (!HasBackup(run.folder, run.carFiles[row])) continue;
        RestoreCarFile(run.folder, run.carFiles[row]);
        ++restored;
    }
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

// Each run leaves the folder as it found it: the other half, untimed, puts it back.
void UpdateCars(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (UpdateAll(WorkGameOf(cars)) != cars) state.SkipWithError("the update missed cars");
        state.PauseTiming();
        RestoreAll(WorkGameOf(cars));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cars);
}

void RestoreCars(benchmark::State& state)
{
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        UpdateAll(WorkGameOf(cars));
        state.ResumeTiming();
        if (RestoreAll(WorkGameOf(cars)) != cars) state.SkipWithError("the restore missed cars");
    }
    state.SetItemsProcessed(state.iterations() * cars);
}

void Copy(benchmark::State& state)
{
    const std::string source = (Root / "big.bin").string();
    const std::string copy = (Root / "copy.bin").string();
    for (auto _ : state)
        if (!CopyFileWithDate(source, copy)) state.SkipWithError("the copy failed");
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
        benchmark::RegisterBenchmark("ScanCars", ScanCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("UpdateCars", UpdateCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
        benchmark::RegisterBenchmark("RestoreCars", RestoreCars)->Arg(cars)->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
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

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios (median of repetitions, lowest .. highest):\n");
    for (int cars : CarFolderSizes) {
        std::string label = "scan / reference, " + std::to_string(cars) + " cars";
        bench::PrintRatio(label.c_str(),
                          reporter.Compare("Scan/" + std::to_string(cars), "ScanReference/" + std::to_string(cars)),
                          1.3, true);
    }
    for (int cars : CarFolderSizes) {
        double perCar = reporter.MedianTime("Scan/" + std::to_string(cars)) / cars;
        double referencePerCar = reporter.MedianTime("ScanReference/" + std::to_string(cars)) / cars;
        std::printf("cost per car, %5d cars: scan %.3f us, reference %.3f us\n", cars, perCar, referencePerCar);
    }
    for (int cars : WorkFolderSizes) {
        std::string n = "/";
        n += std::to_string(cars);
        std::string label = "list / scan alone, " + std::to_string(cars) + " cars";
        bench::PrintRatio(label.c_str(), reporter.Compare("ListCars" + n, "ScanCars" + n), 1.1, true);
    }
    std::string smallest = "/";
    smallest += std::to_string(WorkFolderSizes[0]);
    for (const char* work : {"ListCars", "UpdateCars", "RestoreCars"}) {
        const double base = reporter.MedianTime(work + smallest) / WorkFolderSizes[0];
        for (int cars : WorkFolderSizes) {
            std::string name = work;
            name += "/";
            name += std::to_string(cars);
            const double perCar = reporter.MedianTime(name) / cars;
            std::printf("%-11s cost per car, %6d cars: %8.2f us (%.2f times that at %d cars)\n", work, cars,
                        perCar * 1000.0, perCar / base, WorkFolderSizes[0]);
        }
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
