// Starts two programs by turns, many times, and compares their wall time
// from process start to exit, their CPU time (user and system, the
// program's own and its waited-for children's) and their peak memory: the
// window's start-up against a bare window on the same display. On a busy
// machine the CPU time still says what the start-up does; the wall time
// also says how long it waited for the processor and the display.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

Sample RunOnce(const std::vector<std::string>& command)
{
    Sample sample;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) return sample;
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    sample.peakKiB = usage.ru_maxrss;
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace

// startup_driver RUNS LABEL "SUBJECT COMMAND" "REFERENCE COMMAND"
int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup_driver RUNS LABEL SUBJECT REFERENCE\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string label = argv[2];
    const auto subject = Split(argv[3]);
    const auto reference = Split(argv[4]);

    // One of each first, so that both start with a warm cache.
    RunOnce(subject);
    RunOnce(reference);
    std::vector<double> timeRatios, memoryRatios, subjectTimes, referenceTimes;
    std::vector<double> cpuRatios, subjectCpu, referenceCpu;
    std::vector<double> subjectMemory, referenceMemory;
    for (int i = 0; i < runs; ++i) {
        Sample s = RunOnce(subject);
        Sample r = RunOnce(reference);
        if (!s.ok || !r.ok) {
            std::fprintf(stderr, "startup_driver: a run failed (%s)\n", s.ok ? "reference" : "subject");
            return 1;
        }
        timeRatios.push_back(s.seconds / r.seconds);
        if (r.cpuSeconds > 0) cpuRatios.push_back(s.cpuSeconds / r.cpuSeconds);
        subjectCpu.push_back(s.cpuSeconds);
        referenceCpu.push_back(r.cpuSeconds);
        memoryRatios.push_back(static_cast<double>(s.peakKiB) / static_cast<double>(r.peakKiB));
        subjectTimes.push_back(s.seconds);
        referenceTimes.push_back(r.seconds);
        subjectMemory.push_back(static_cast<double>(s.peakKiB));
        referenceMemory.push_back(static_cast<double>(r.peakKiB));
    }
    auto report = [&](const char* what, const std::vector<double>& ratios, double subjectMedian,
                      double referenceMedian, const char* unit, bool targeted) {
        double median = Median(ratios);
        auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%-34s %-12s %6.3f  (%.3f .. %.3f)  %.1f vs %.1f %s", label.c_str(), what, median, *low, *high,
                    subjectMedian, referenceMedian, unit);
        if (targeted) std::printf("  target <= 1.25: %s", median <= 1.25 ? "met" : "MISSED");
        std::printf("\n");
    };
    report("wall time", timeRatios, Median(subjectTimes) * 1000, Median(referenceTimes) * 1000, "ms", true);
    if (!cpuRatios.empty())
        report("CPU time", cpuRatios, Median(subjectCpu) * 1000, Median(referenceCpu) * 1000, "ms", false);
    report("peak memory", memoryRatios, Median(subjectMemory) / 1024, Median(referenceMemory) / 1024, "MiB", true);
    return 0;
}
