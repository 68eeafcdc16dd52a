// vst3-start-probe: a VST3 module loaded as a host loads it, in a process of its own so that every
// run pays the whole start, and what it cost printed on one line for the start-up and memory
// benchmarks (StartupMemoryBenchmark.cpp) to read.
//   vst3-start-probe start MODULE.so
//     cpu_us wall_us libraries: from dlopen to the first processed block of one instance (created,
//     initialized, set up, activated), and the shared objects that loaded on the way.
//   vst3-start-probe memory MODULE.so INSTANCES [restored]
//     RSS and heap in bytes: before loading, with one instance, with all of them, and after every
//     instance is gone; then the heap and RSS of one instance's host objects (this host's own
//     queues and event lists, the mean over the instances), which the points include and which
//     are not the plug-in's. With "restored", every instance is given a saved state first, as a
//     host gives it when it opens a session (the state of a fresh instance, saved before the
//     measures start). (The editor's memory is vst3-render's to report: it opens the editor as a
//     host does.)
// BundleHost.h's shared module is for the programs that name the product's bundle; this one is given
// a module on its command line.
#define KORDRAX_BUNDLE ""
#include "Support/BundleHost.h"
#include "Platform/VST3/IPlugView.h"

#include <link.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace VST3 = Velmor::Platform::VST3;
using VelmorBench::BundleHost::CHostedPlug;

int CountLoadedObjects()
{
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info*, std::size_t, void* data) { return ++*static_cast<int*>(data), 0; }, &count);
    return count;
}

double CPUSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

struct SMemory
{
    long long rss = 0;
    long long heap = 0;
};

SMemory Measure()
{
    malloc_trim(0);
    SMemory memory;
    const struct mallinfo2 info = mallinfo2();
    memory.heap = static_cast<long long>(info.uordblks + info.hblkhd);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            memory.rss = std::stoll(line.substr(6)) * 1024;
    return memory;
}

struct SModule
{
    void* handle = nullptr;
    VST3::IPluginFactory* factory = nullptr;
    VST3::TUID classId{};

    bool Load(const char* path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            std::fprintf(stderr, "%s\n", dlerror());
            return false;
        }
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<VST3::IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || !entry(handle) || (factory = getFactory()) == nullptr)
            return false;
        VST3::PClassInfo info{};
        if (factory->getClassInfo(0, &info) != VST3::kResultOk)
            return false;
        std::memcpy(classId, info.cid, sizeof(classId));
        return true;
    }
    VST3::IComponent* Create() const
    {
        void* obj = nullptr;
        if (factory->createInstance(classId, VST3::IComponent::iid.data(), &obj) != VST3::kResultOk || obj == nullptr)
            return nullptr;
        auto* component = static_cast<VST3::IComponent*>(obj);
        static Velmor::Platform::VST3Hosting::CHostApplication host("vst3-start-probe");
        return component->initialize(&host) == VST3::kResultOk ? component : nullptr;
    }
};

int Start(const char* path)
{
    const int before = CountLoadedObjects();
    const double cpu = CPUSeconds();
    const auto wall = std::chrono::steady_clock::now();
    SModule module;
    if (!module.Load(path))
        return 1;
    VST3::IComponent* component = module.Create();
    if (component == nullptr)
        return 1;
    bool processed = false;
    {
        CHostedPlug host(component, 256, 48000.0);
        processed = host.IsReady() && host.Process();
        if (processed)
        {
            const double cpuUs = (CPUSeconds() - cpu) * 1e6;
            const double wallUs =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall).count();
            std::printf("%.0f %.0f %d\n", cpuUs, wallUs, CountLoadedObjects() - before);
        }
    }
    component->terminate();
    component->release();
    return processed ? 0 : 1;
}

/** The state of a fresh instance, as a host saves it with a session; empty when it gave none. */
std::vector<char> SavedState(const SModule& module)
{
    VST3::IComponent* component = module.Create();
    if (component == nullptr)
        return {};
    Velmor::Platform::VST3Hosting::CMemoryStream stream;
    const bool saved = component->getState(&stream) == VST3::kResultOk;
    component->terminate();
    component->release();
    return saved ? stream.GetBytes() : std::vector<char>{};
}

int Memory(const char* path, int instances, bool restored)
{
    CHostedPlug::CountsOwnFootprint() = true;
    std::vector<SMemory> points;
    SModule module;
    std::vector<char> state;
    if (restored)
    {
        // Loaded first, so that the points compare instances alone.
        if (!module.Load(path) || (state = SavedState(module)).empty())
            return 1;
    }
    points.push_back(Measure());
    if (!restored && !module.Load(path))
        return 1;
    std::vector<VST3::IComponent*> components;
    std::vector<std::unique_ptr<CHostedPlug>> hosts;
    for (int i = 0; i < instances; ++i)
    {
        VST3::IComponent* component = module.Create();
        if (component == nullptr)
            return 1;
        components.push_back(component);
        if (restored)
        {
            Velmor::Platform::VST3Hosting::CMemoryStream stream(state);
            if (component->setState(&stream) != VST3::kResultOk)
                return 1;
        }
        hosts.push_back(std::make_unique<CHostedPlug>(component, 256, 48000.0));
        if (!hosts.back()->IsReady() || !hosts.back()->Process())
            return 1;
        if (i == 0)
            points.push_back(Measure());
    }
    points.push_back(Measure());
    SMemory host;
    for (const auto& hosted : hosts)
    {
        host.heap += hosted->OwnFootprint().heap;
        host.rss += hosted->OwnFootprint().rss;
    }
    hosts.clear();
    for (VST3::IComponent* component : components)
    {
        component->terminate();
        component->release();
    }
    points.push_back(Measure());
    for (const SMemory& point : points)
        std::printf("%lld %lld ", point.rss, point.heap);
    std::printf("%lld %lld\n", host.heap / instances, host.rss / instances);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    VelmorBench::BundleHost::UseTemporaryHome();
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "start")
        return Start(argv[2]);
    if (mode == "memory" && argc > 3)
        return Memory(argv[2], std::max(1, std::atoi(argv[3])), argc > 4 && std::string(argv[4]) == "restored");
    std::fprintf(stderr, "usage: vst3-start-probe start MODULE.so | memory MODULE.so INSTANCES [restored]\n");
    return 2;
}
