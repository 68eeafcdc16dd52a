#pragma once

// The console report followed by each measured benchmark's time over its reference's, both
// from the same run. A program that wants the table defines main as RunWithRatios and names
// its pairs with AddRatio; a benchmark is named as printed, without repetition suffixes
// ("BM_Block/64/0"). The median of the repetitions is taken when there are several.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace VelmorBench
{

struct SRatio
{
    std::string label;
    std::string measured;
    std::string reference;
};

inline std::vector<SRatio>& Ratios()
{
    static std::vector<SRatio> ratios;
    return ratios;
}

/** Returns a value so that it can run from a namespace-scope initialiser. */
inline bool AddRatio(const std::string& label, const std::string& measured, const std::string& reference)
{
    Ratios().push_back({label, measured, reference});
    return true;
}

/** A ratio of one counter of two benchmarks (a figure a benchmark cannot give as its time, such
    as another process's CPU), printed after the time ratios. */
struct SCounterRatio
{
    std::string label;
    std::string measured;
    std::string reference;
    std::string counter;
};

inline std::vector<SCounterRatio>& CounterRatios()
{
    static std::vector<SCounterRatio> ratios;
    return ratios;
}

inline bool AddCounterRatio(const std::string& label, const std::string& measured, const std::string& reference,
                            const std::string& counter)
{
    CounterRatios().push_back({label, measured, reference, counter});
    return true;
}

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit CRatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            SSeconds& entry = mTimes[name];
            if (run.run_type == Run::RT_Aggregate)
            {
                if (run.aggregate_name == "median")
                {
                    entry.median = run.GetAdjustedRealTime() * SecondsPer(run.time_unit);
                    entry.cpuMedian = run.GetAdjustedCPUTime() * SecondsPer(run.time_unit);
                    for (const auto& [key, counter] : run.counters)
                        entry.counterMedians[key] = counter.value;
                }
            }
            else if (run.iterations > 0)
            {
                for (const auto& [key, counter] : run.counters)
                    entry.counterSamples[key].push_back(counter.value);
                entry.samples.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
                entry.cpuSamples.push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations));
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        bool header = false;
        for (const SRatio& ratio : Ratios())
        {
            const double measured = Seconds(ratio.measured);
            const double reference = Seconds(ratio.reference);
            if (measured <= 0.0 || reference <= 0.0)
                continue; // filtered out or failed
            if (!header)
            {
                out << "\nRatios (median real time over the reference's, same run):\n";
                header = true;
            }
            char line[512];
            std::snprintf(line, sizeof(line), "  %-58s %10.2f x   (%s %s / %s %s)\n", ratio.label.c_str(),
                          measured / reference, ratio.measured.c_str(), Format(measured).c_str(),
                          ratio.reference.c_str(), Format(reference).c_str());
            out << line;
        }
        bool counterHeader = false;
        for (const SCounterRatio& ratio : CounterRatios())
        {
            const double measured = Counter(ratio.measured, ratio.counter);
            const double reference = Counter(ratio.reference, ratio.counter);
            if (measured <= 0.0 || reference <= 0.0)
                continue;
            if (!counterHeader)
            {
                out << "\nCounter ratios (median counter over the reference's, same run):\n";
                counterHeader = true;
            }
            char line[512];
            std::snprintf(line, sizeof(line), "  %-58s %10.2f x   (%s %s %.4g / %.4g)\n", ratio.label.c_str(),
                          measured / reference, ratio.counter.c_str(), ratio.measured.c_str(), measured, reference);
            out << line;
        }
    }

protected:
    /** The median of a benchmark's counter; 0 when it did not run or has no such counter. */
    double Counter(const std::string& name, const std::string& counter) const
    {
        const auto found = mTimes.find(name);
        if (found == mTimes.end())
            return 0.0;
        if (const auto median = found->second.counterMedians.find(counter); median != found->second.counterMedians.end())
            return median->second;
        const auto samples = found->second.counterSamples.find(counter);
        if (samples == found->second.counterSamples.end() || samples->second.empty())
            return 0.0;
        std::vector<double> sorted = samples->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

    /** The median time of one iteration of a benchmark named as printed; with cpu, its CPU time
        (of every thread when the benchmark measures the process's). 0 when it did not run. */
    double Seconds(const std::string& name, bool cpu = false) const
    {
        const auto found = mTimes.find(name);
        if (found == mTimes.end())
            return 0.0;
        const double median = cpu ? found->second.cpuMedian : found->second.median;
        if (median > 0.0)
            return median;
        std::vector<double> samples = cpu ? found->second.cpuSamples : found->second.samples;
        if (samples.empty())
            return 0.0;
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() / 2];
    }

private:
    struct SSeconds
    {
        double median = 0.0;
        double cpuMedian = 0.0;
        std::vector<double> samples;
        std::vector<double> cpuSamples;
        std::map<std::string, double> counterMedians;
        std::map<std::string, std::vector<double>> counterSamples;
    };

    static double SecondsPer(benchmark::TimeUnit unit)
    {
        switch (unit)
        {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        case benchmark::kSecond: return 1.0;
        }
        return 1.0;
    }

    static std::string Format(double seconds)
    {
        char text[64];
        if (seconds < 1e-6)
            std::snprintf(text, sizeof(text), "%.1f ns", seconds * 1e9);
        else if (seconds < 1e-3)
            std::snprintf(text, sizeof(text), "%.2f us", seconds * 1e6);
        else
            std::snprintf(text, sizeof(text), "%.3f ms", seconds * 1e3);
        return text;
    }

    std::map<std::string, SSeconds> mTimes;
};

inline bool IsFlagTrue(const char* value)
{
    return std::strcmp(value, "true") == 0 || std::strcmp(value, "yes") == 0 || std::strcmp(value, "1") == 0;
}

/** The library's own main with the ratio table after the console report; other output
    formats get the library's reporter alone. Colour and tabular counters follow the library's
    flags and defaults (colour on a terminal). Reporter may add its own tables after the ratios. */
template <class Reporter = CRatioReporter>
int RunWithRatios(int argc, char** argv)
{
    bool console = true;
    bool color = isatty(STDOUT_FILENO) != 0;
    bool tabular = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--benchmark_format=", 19) == 0 && std::strcmp(arg + 19, "console") != 0)
            console = false;
        else if (std::strncmp(arg, "--benchmark_color=", 18) == 0 && std::strcmp(arg + 18, "auto") != 0)
            color = IsFlagTrue(arg + 18);
        else if (std::strncmp(arg, "--benchmark_counters_tabular=", 29) == 0)
            tabular = IsFlagTrue(arg + 29);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (console)
    {
        int options = benchmark::ConsoleReporter::OO_None;
        if (color)
            options |= benchmark::ConsoleReporter::OO_Color;
        if (tabular)
            options |= benchmark::ConsoleReporter::OO_Tabular;
        Reporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace VelmorBench
