// The bundle's C entry points, compiled into each bundle (not into the wrapper library) next to
// the product's DescribeVST3PluginClass; a linker version script keeps every other symbol local.
#include <atomic>

#include "Ext/VST3Plugin/CVST3ModuleFactory.h"
#include "Ext/VST3Plugin/VST3PluginHooks.h"

namespace
{

VelmorExt::VST3Plugin::CVST3ModuleFactory gModuleFactory(&VelmorExt::VST3Plugin::DescribeVST3PluginClass);
std::atomic<int> gModuleEntries{0};

} // namespace

#define VELMOR_VST3_EXPORT extern "C" __attribute__((visibility("default")))

// Linux hosts call ModuleEntry with the dlopen handle before GetPluginFactory, and ModuleExit
// before dlclose; only the first entry and the matching last exit count. The last exit joins the
// module's process-wide threads and frees its caches, so that the host can unload it and load it
// again.
VELMOR_VST3_EXPORT bool ModuleEntry(void*)
{
    gModuleEntries.fetch_add(1);
    return true;
}

VELMOR_VST3_EXPORT bool ModuleExit()
{
    int entries = gModuleEntries.load();
    do
    {
        if (entries <= 0)
            return false; // more exits than entries
    } while (!gModuleEntries.compare_exchange_weak(entries, entries - 1));
    if (entries == 1)
        gModuleFactory.ReleaseModule();
    return true;
}

VELMOR_VST3_EXPORT Velmor::Platform::VST3::IPluginFactory* GetPluginFactory()
{
    return gModuleFactory.GetPluginFactory();
}

// The macOS names, harmless on Linux.
VELMOR_VST3_EXPORT bool bundleEntry(void*)
{
    return true;
}

VELMOR_VST3_EXPORT bool bundleExit()
{
    return true;
}
