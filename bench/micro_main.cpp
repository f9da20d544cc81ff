// Runs the in-process benchmarks (interleaved repetitions, medians of real
// time) on the offscreen platform, then prints one table row per goal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "micro.h"
#include "platform/testing.h"
#include "res/resources.h"
#include "report.h"

namespace {

struct TGoal {
    std::string Metric, Value, Floor;
    double Goal;
};

// A static inside a function, because AddGoal is called from initialisers of globals in other
// files, before main and in no fixed order between files: a plain global here might not be
// constructed yet.
std::vector<TGoal>& Goals()
{
    static std::vector<TGoal> goals;
    return goals;
}

std::vector<std::function<void()>>& Cleanups()
{
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}

// The console report goes to stderr; the medians are kept for the table.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    TMedianReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // function_name is the bare name without suffixes for repetitions or aggregates, so it
        // matches the names given to AddGoal. The adjusted time is per iteration in the
        // benchmark's own unit, and dividing by the units in a second gives seconds: 250 µs / 1e6
        // = 0.00025.
        for (const Run& run : runs) {
            if (run.error_occurred)
                Failed.push_back(run.run_name.function_name);
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                Medians[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    std::map<std::string, double> Medians;  // seconds
    std::vector<std::string> Failed;
};

// Compares only the start of each argument, so "--benchmark_repetitions" also finds
// "--benchmark_repetitions=5" and the default is then left out.
bool HasFlag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}

}  // namespace

void AddGoal(const std::string& metric, const std::string& value, const std::string& floor, double goal)
{
    Goals().push_back({metric, value, floor, goal});
}

void AtEnd(std::function<void()> done)
{
    Cleanups().push_back(std::move(done));
}

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. This has to come before the
    // application is made, as Qt picks its platform then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Defaults for a shared machine: many short repetitions, shuffled, so
    // that a value and its floor see the same load.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=15";
    std::string shuffle = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.02";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(reps.data());
    if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(shuffle.data());
    if (!HasFlag(argc, argv, "--benchmark_min_time"))
        args.push_back(minTime.data());
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only"))
        args.push_back(aggregates.data());
    int count = static_cast<int>(args.size());
    // The closing null pointer is not part of count. From here on args must not grow, as its data
    // is handed out, and both are declared before app so that they outlive it: Qt goes on using
    // argc and argv.
    args.push_back(nullptr);

    auto app = MakeTestApplication(count, args.data());
    SetResources(ZandrelResources);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    TMedianReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Run in order of registration and while app, a local of main, still exists; windows held in
    // statics would otherwise outlive it.
    for (auto& done : Cleanups())
        done();

    bool allMet = reporter.Failed.empty();
    for (const std::string& name : reporter.Failed)
        std::cerr << "benchmark failed: " << name << "\n";
    for (const TGoal& g : Goals()) {
        const auto value = reporter.Medians.find(g.Value);
        const auto floor = reporter.Medians.find(g.Floor);
        // A row needs both medians. A goal left out by a filter is passed over without changing
        // the exit code, while a failed benchmark has already cleared allMet above.
        if (value == reporter.Medians.end() || floor == reporter.Medians.end()) {
            const auto& failed = reporter.Failed;
            if (std::find(failed.begin(), failed.end(), g.Value) != failed.end() ||
                std::find(failed.begin(), failed.end(), g.Floor) != failed.end())
                std::printf("%-46s failed, see the log\n", g.Metric.c_str());
            continue;  // failed, or filtered out
        }
        // With &= the call is made even when allMet is already false, so a missed goal does not
        // hide the rows after it.
        allMet &= PrintRow(g.Metric, Duration(value->second), Duration(floor->second),
                           value->second / floor->second, g.Goal);
    }
    return allMet ? 0 : 1;
}
