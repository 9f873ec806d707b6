#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// The console table as usual, and each benchmark's best time over its
// repetitions (CPU time, or real time for those measured in real time) for a
// summary of ratios: on a busy machine the other repetitions measure the
// neighbours as much as the code.
class BestTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                std::string name = run.run_name.str();
                double time =
                    run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
                auto known = times_.find(name);
                if (known == times_.end() || time < known->second)
                    times_[name] = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    std::map<std::string, double> times_;
};
