/*
 * Runs an optional loader function until it succeeds once, remembers that success, and holds the
 * function that creates the GUI.
 */
#include "Velmor/Audio/Plugin/EditorLibrary.h"

#include <atomic>
#include <mutex>

namespace Velmor::Audio::Plugin
{

namespace
{
std::atomic<LoadEditorLibraryFunction> gLoader{nullptr};
std::atomic<CreatePluginGUIFunction> gCreateGUI{nullptr};
std::atomic<bool> gLoaded{false};
std::mutex gLoadLock;
} // namespace

void SetEditorLibraryLoader(LoadEditorLibraryFunction load) noexcept
{
    gLoader.store(load);
}

bool LoadEditorLibrary()
{
    if (gLoaded.load(std::memory_order_acquire))
        return true;
    const std::lock_guard<std::mutex> lock(gLoadLock);
    // Another thread may have finished the load while this one waited for the lock.
    if (gLoaded.load())
        return true;
    // Without a loader the flag is raised too, so a loader set after that is never run.
    const LoadEditorLibraryFunction load = gLoader.load();
    // A failed load is tried again at the next need: the editor stays closed meanwhile.
    if (load != nullptr && !load())
        return false;
    gLoaded.store(true, std::memory_order_release);
    return true;
}

void SetPluginGUIFactory(CreatePluginGUIFunction create) noexcept
{
    gCreateGUI.store(create);
}

CreatePluginGUIFunction GetPluginGUIFactory() noexcept
{
    return gCreateGUI.load();
}

} // namespace Velmor::Audio::Plugin
