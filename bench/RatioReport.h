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
        Ratio ratio;
        auto s = times_.find(subject);
        auto r = times_.find(reference);
        if (s == times_.end() || r == times_.end()) return ratio;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(s->second.size(), r->second.size()); ++i)
            if (r->second[i] > 0) ratios.push_back(s->second[i] / r->second[i]);
        if (ratios.empty()) return ratio;
        std::sort(ratios.begin(), ratios.end());
        ratio.median = ratios[ratios.size() / 2];
        if (ratios.size() % 2 == 0) ratio.median = (ratio.median + ratios[ratios.size() / 2 - 1]) / 2;
        ratio.low = ratios.front();
        ratio.high = ratios.back();
        ratio.valid = true;
        return ratio;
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
    bool cpuTime_;
    std::map<std::string, std::vector<double>> times_;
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
