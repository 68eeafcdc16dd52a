// Compiled formulas against muparser's bytecode on the same formulas, over one million points.
#include "Velmor/Math/FormulaBuilders.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <memory>

namespace
{
constexpr int kPoints = 1000000;

// One formula in the two syntaxes: the first text goes to CreateFunctionFromFormula, the second to
// mu::Parser. They differ only for the conditional, written as if(...) or with ?:.
struct SFormula
{
    const char* ours;
    const char* muparser;
};

// A polynomial, a nested library call and a conditional; the two texts mean the same.
constexpr SFormula kFormulas[] = {
    {"3 * x ^ 3 - 2 * x ^ 2 + 0.5 * x - 5", "3 * x ^ 3 - 2 * x ^ 2 + 0.5 * x - 5"},
    {"sqrt(abs(sin(x) * cos(x))) + exp(-x * x)", "sqrt(abs(sin(x) * cos(x))) + exp(-x * x)"},
    {"if(x > 0.5, x * 2, 1 - x)", "x > 0.5 ? x * 2 : 1 - x"},
};

// The arguments are indices into kFormulas, so a new formula needs another Arg here and in the
// registration of BM_CompileFormula.
void FormulaNames(benchmark::internal::Benchmark* b)
{
    b->ArgName("formula")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

void BM_CompiledFormula(benchmark::State& state)
{
    const std::unique_ptr<Velmor::Math::IFunction> function(
        Velmor::Math::CreateFunctionFromFormula(kFormulas[state.range(0)].ours, "x"));
    // A null result means there is nothing to time; the benchmark is reported as failed and left
    // before its loop starts.
    if (!function)
    {
        state.SkipWithError("formula did not compile");
        return;
    }
    for (auto _ : state)
    {
        // Summing and then consuming the result keeps the compiler from dropping the evaluations.
        double sum = 0.0;
        for (int i = 0; i < kPoints; ++i)
            sum += function->Evaluate(i * (1.0 / kPoints));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CompiledFormula)->Apply(FormulaNames);

void BM_Ref_Muparser(benchmark::State& state)
{
    // The parser keeps the address of x, so assigning x is enough to change the next Eval without
    // parsing again. It is declared first so that it outlives the parser.
    double x = 0.0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.SetExpr(kFormulas[state.range(0)].muparser);
    parser.Eval(); // compiles to bytecode
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kPoints; ++i)
        {
            x = i * (1.0 / kPoints);
            sum += parser.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Ref_Muparser)->Apply(FormulaNames);

// Times building the function and also destroying it, as the pointer goes out of scope in each
// pass.
void BM_CompileFormula(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<Velmor::Math::IFunction> function(
            Velmor::Math::CreateFunctionFromFormula(kFormulas[state.range(0)].ours, "x"));
        benchmark::DoNotOptimize(function.get());
    }
}
BENCHMARK(BM_CompileFormula)->Arg(0)->Arg(1)->Arg(2);
} // namespace
