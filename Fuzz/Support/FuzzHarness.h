#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// One harness per reader of outside input. VELMOR_FUZZ_TARGET(Name) opens the body of the
// function that takes one input: in a libFuzzer build it becomes the program's
// LLVMFuzzerTestOneInput; in the test build every harness registers itself by name with the
// replay program, which runs all of them from one binary.
namespace Velmor::Fuzz
{
using HarnessFunction = int (*)(const std::uint8_t* data, std::size_t size);

/** Registers a harness with the replay program (defined there). */
bool RegisterHarness(const char* name, HarnessFunction function);

/** Stops the run when a round trip lost or changed something: libFuzzer keeps the input as a
    finding, the replay test fails. */
[[noreturn]] inline void Fail(const char* harness, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", harness, what);
    std::fflush(stderr);
    std::abort();
}
} // namespace Velmor::Fuzz

#if defined(VELMOR_FUZZ_ENGINE)
#define VELMOR_FUZZ_ENTRY(name)                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)                                  \
    {                                                                                                                  \
        return name##TestOneInput(data, size);                                                                         \
    }
#else
#define VELMOR_FUZZ_ENTRY(name)                                                                                        \
    [[maybe_unused]] static const bool name##Registered = ::Velmor::Fuzz::RegisterHarness(#name, &name##TestOneInput);
#endif

#define VELMOR_FUZZ_TARGET(name)                                                                                       \
    static int name##TestOneInput(const std::uint8_t* data, std::size_t size);                                         \
    VELMOR_FUZZ_ENTRY(name)                                                                                            \
    static int name##TestOneInput(const std::uint8_t* data, std::size_t size)
