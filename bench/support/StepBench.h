#pragma once
// What the step benchmarks share: the processor-time clock, a reporter keeping each benchmark's time per
// step, the summary line of one case and the main that runs them.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rcsim::bench {

/// Processor seconds this thread has used.
double threadSeconds();

/// Prints the runs as usual and keeps each benchmark's seconds per step (or per iteration).
class StepTimeReporter final : public benchmark::ConsoleReporter {
public:
    enum class Measure {
        MeanWallClock,     ///< wall-clock time over all repetitions together
        FastestProcessor,  ///< processor time of the fastest repetition
    };

    explicit StepTimeReporter(Measure measure) : measure_(measure) {}

    void ReportRuns(const std::vector<Run>& runs) override;

    /// s per step; 0 when the benchmark did not run.
    double secondsPerStep(const std::string& name) const;

private:
    struct Total {
        double seconds = 0.0;
        double steps = 0.0;
    };
    Measure measure_;
    std::map<std::string, Total> totals_;  ///< by the benchmark's name: summed, or the fastest as one step
};

/// One summary line, "<name>: ours X us, peer Y us, ratio R (goal G: ok|missed)"; the goal is printed with
/// goalDecimals decimals.
void printRatioLine(const std::string& name, double oursUs, double peerUs, double goal, int goalDecimals = 2);

/// Whether the repetitions run in random interleaved order (the command line may still say otherwise).
enum class Order { AsRegistered, Interleaved };

/// The whole main of a benchmark program: runs the benchmarks the command line selects with reporter, then
/// summary. 1 on an unknown argument.
int runBenchmarks(int argc, char** argv, Order order, benchmark::BenchmarkReporter& reporter,
                  const std::function<void()>& summary);

}  // namespace rcsim::bench
