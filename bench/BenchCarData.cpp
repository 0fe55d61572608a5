// The catalogue scan and the copy with date, each against the least that its
// job needs, measured in the same run.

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
#include "RatioReport.h"

namespace {

namespace fs = std::filesystem;

const int CarFolderSizes[] = {50, 1000, 10000};
constexpr std::size_t CopySize = 64u << 20;

fs::path Root;

std::string GameOf(int cars) { return (Root / ("game" + std::to_string(cars))).string() + "/"; }

void MakeFixtures()
{
    char pattern[] = "/tmp/quendrix-bench-XXXXXX";
    Root = mkdtemp(pattern);
    std::string car(300, '\0');
    for (int cars : CarFolderSizes) {
        fs::path folder = fs::path(GameOf(cars)) / "GAMEDATA" / "Simulation" / "AICarData";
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
    auto copy = reporter.Compare("CopyReference", "Copy");  // throughput ratio
    bench::PrintRatio("copy throughput / plain loop, 64 MiB", copy, 0.9, false);
    std::printf("cp --preserve=timestamps, 64 MiB: %.1f ms (plain loop %.1f ms)\n",
                reporter.MedianTime("CpPreserveTimestamps"), reporter.MedianTime("CopyReference"));

    std::error_code ignored;
    fs::remove_all(Root, ignored);
    return 0;
}
