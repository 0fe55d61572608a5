#pragma once
// Collects the repeated runs of paired benchmarks (a subject and the
// reference it is measured against in the same run) and prints their ratio:
// the median of the per-repetition ratios, with the lowest and the highest.
// The times are the process's CPU time (user and system) where asked for: on
// a shared machine it leaves out the moments the process waited for a core,
// which the wall time of the same run counts for one side and not the other.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool cpuTime = false) : cpuTime_(cpuTime) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            if (auto cut = name.find("/repeats:"); cut != std::string::npos) name.erase(cut);
            if (auto cut = name.find("/real_time"); cut != std::string::npos) name.erase(cut);
            times_[name].push_back(cpuTime_ ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime());
            for (const auto& [counter, value] : run.counters) counters_[name][counter].push_back(value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    struct Ratio {
        double median = 0, low = 0, high = 0;
        bool valid = false;
    };

    // subject time / reference time, repetition by repetition.
    Ratio Compare(const std::string& subject, const std::string& reference) const
    {
        auto s = times_.find(subject);
        auto r = times_.find(reference);
        if (s == times_.end() || r == times_.end()) return {};
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(s->second.size(), r->second.size()); ++i)
            if (r->second[i] > 0) ratios.push_back(s->second[i] / r->second[i]);
        return Spread(std::move(ratios));
    }
    // A counter that a benchmark set, over its repetitions: for a ratio that
    // the benchmark measured itself, pair by pair.
    Ratio Counter(const std::string& name, const std::string& counter) const
    {
        auto it = counters_.find(name);
        if (it == counters_.end()) return {};
        auto values = it->second.find(counter);
        if (values == it->second.end()) return {};
        std::vector<double> positive;
        for (double value : values->second)
            if (value > 0) positive.push_back(value);
        return Spread(std::move(positive));
    }

    double MedianTime(const std::string& name) const
    {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

private:
    static Ratio Spread(std::vector<double> values)
    {
        Ratio ratio;
        if (values.empty()) return ratio;
        std::sort(values.begin(), values.end());
        ratio.median = values[values.size() / 2];
        if (values.size() % 2 == 0) ratio.median = (ratio.median + values[values.size() / 2 - 1]) / 2;
        ratio.low = values.front();
        ratio.high = values.back();
        ratio.valid = true;
        return ratio;
    }
    bool cpuTime_;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

// Prints one line of the ratio table; "met" when the ratio's median is
// within the limit (lower is better when atMost, higher otherwise).
inline bool PrintRatio(const char* what, const RatioReporter::Ratio& r, double limit, bool atMost)
{
    if (!r.valid) {
        std::printf("%-44s  no result\n", what);
        return false;
    }
    bool met = atMost ? r.median <= limit : r.median >= limit;
    std::printf("%-44s  %6.3f  (%.3f .. %.3f)  target %s %.2f: %s\n", what, r.median, r.low, r.high,
                atMost ? "<=" : ">=", limit, met ? "met" : "MISSED");
    return met;
}

}  // namespace bench
