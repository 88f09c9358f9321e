/*
 * Turns the repetitions of each benchmark into one time per step. runBenchmarks hands the reporter
 * to the library, which passes finished runs to ReportRuns; that fills totals_, and the summary
 * reads it back through secondsPerStep. The summary therefore has to come after the run, or every
 * lookup gives 0.
 */
#include "support/StepBench.h"

#include <cstdio>
#include <ctime>

namespace rcsim::bench {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void StepTimeReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A repeated benchmark also delivers aggregate rows (mean, median, deviation); taking them
        // in would count the same time again.
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
        const auto steps = static_cast<double>(run.iterations);
        if (measure_ == Measure::MeanWallClock) {
            Total& total = totals_[run.run_name.function_name];
            total.seconds += run.real_accumulated_time;
            total.steps += steps;
            continue;
        }
        // Stored as the time of a single step, so secondsPerStep divides by 1: repetitions at 5, 4
        // and 6 us per step leave 4 us.
        const double perStep = run.cpu_accumulated_time / steps;
        const auto [at, added] = totals_.try_emplace(run.run_name.function_name, Total{perStep, 1.0});
        if (!added && perStep < at->second.seconds) at->second.seconds = perStep;
    }
}

double StepTimeReporter::secondsPerStep(const std::string& name) const {
    const auto found = totals_.find(name);
    return found == totals_.end() || found->second.steps <= 0.0 ? 0.0 : found->second.seconds / found->second.steps;
}

void printRatioLine(const std::string& name, double oursUs, double peerUs, double goal, int goalDecimals) {
    const double ratio = oursUs / peerUs;
    std::printf("%s: ours %.3f us, peer %.3f us, ratio %.3f (goal %.*f: %s)\n", name.c_str(), oursUs, peerUs, ratio,
                goalDecimals, goal, ratio <= goal ? "ok" : "missed");
}

int runBenchmarks(int argc, char** argv, Order order, benchmark::BenchmarkReporter& reporter,
                  const std::function<void()>& summary) {
    // Interleaved goes first, so a later flag of the command line wins.
    std::vector<char*> args(argv, argv + argc);
    // args holds a raw pointer into this string, so it must outlive the parsing below.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (order == Order::Interleaved) args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave.data());
    int count = static_cast<int>(args.size());
    // Removes the flags it knows and lowers count; anything left after the program name is
    // unknown.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary();
    benchmark::Shutdown();
    return 0;
}

}  // namespace rcsim::bench
