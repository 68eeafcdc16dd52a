// The product's editor on the display the module's editors share.
#include "Platform/X11/CSharedDisplay.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Views/Dialogs/CFileChooserWindow.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"

#include <memory>
#include <dlfcn.h>

#include <exception>
#include <mutex>

namespace Velmor::Audio::Plugin
{

namespace
{

// The drawing library and the pixel library beneath it keep process-wide data (made when they
// load, and caches an editor fills) that nobody frees; a plug-in module unloaded by its host
// would take them, and leave that data, with it. They stay loaded from the module's load on.
[[maybe_unused]] const bool gDrawingLibraryKept = dlopen("libcairo.so.2", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;

std::mutex gEditorsLock;
int gEditors = 0;

void ReleaseEditorCaches()
{
    // Only what nobody else holds: a picture shown by another part of the program stays.
    GUI::CResourcesManager::GetInstance().PurgeResources(false);
}

/** Counts the module's editors. The last one gone lets go of what the process-wide caches keep
    only for editors (the skins' pictures), so that a closed editor leaves no memory behind; a
    cache that another editor still uses stays. */
struct SEditorCount
{
    SEditorCount()
    {
        const std::lock_guard<std::mutex> counting(gEditorsLock);
        ++gEditors;
    }
    ~SEditorCount()
    {
        const std::lock_guard<std::mutex> counting(gEditorsLock);
        if (--gEditors == 0)
            ReleaseEditorCaches();
    }
};

/** The shared display with the toolkit's own pop-up menus and file chooser over it. */
struct SDisplayHolder
{
    SDisplayHolder() : display(Platform::X11::CSharedDisplay::Acquire()) {}

    std::shared_ptr<Platform::X11::CSharedDisplay> display;
};

/** Hosts make instances on several threads at once: the module's tracker and chooser are checked
    and set, or checked and cleared, as one step. */
std::mutex& InstallLock()
{
    static std::mutex lock;
    return lock;
}

/** The toolkit's pop-up menus and file chooser on the shared display, installed for the module
    while no other program part put its own. */
struct SPopups
{
    explicit SPopups(Platform::X11::CSharedDisplay& display)
    {
        if (GUI::CMenuBase::GetTracker() == nullptr)
        {
            tracker = std::make_unique<GUI::Widgets::CPopupMenuTracker>(display.GetBackend());
            GUI::CMenuBase::SetTracker(tracker.get());
        }
        if (GUI::Dialogs::GetFileChooser() == nullptr)
        {
            chooser = std::make_unique<GUI::Dialogs::CFileChooserWindow>(display.GetBackend());
            GUI::Dialogs::SetFileChooser(chooser.get());
        }
    }
    ~SPopups()
    {
        if (tracker != nullptr && GUI::CMenuBase::GetTracker() == tracker.get())
            GUI::CMenuBase::SetTracker(nullptr);
        if (chooser != nullptr && GUI::Dialogs::GetFileChooser() == chooser.get())
            GUI::Dialogs::SetFileChooser(nullptr);
    }

    std::unique_ptr<GUI::Widgets::CPopupMenuTracker> tracker;
    std::unique_ptr<GUI::Dialogs::CFileChooserWindow> chooser;
};

/** The module's popups while an editor holds them (under InstallLock). */
std::weak_ptr<SPopups> gPopups;

/** Every editor shares the popups: the first one closed leaves the others their menus and chooser,
    the last one takes them down. Made and let go under InstallLock, so that the last holder is
    known. */
struct SPopupsHolder
{
    explicit SPopupsHolder(Platform::X11::CSharedDisplay& display)
    {
        const std::lock_guard<std::mutex> installing(InstallLock());
        popups = gPopups.lock();
        if (popups == nullptr)
        {
            popups = std::make_shared<SPopups>(display);
            gPopups = popups;
        }
    }
    ~SPopupsHolder()
    {
        const std::lock_guard<std::mutex> installing(InstallLock());
        popups.reset();
    }
    SPopupsHolder(const SPopupsHolder&) = delete;
    SPopupsHolder& operator=(const SPopupsHolder&) = delete;

    std::shared_ptr<SPopups> popups;
};

/** The count is held first and let go last, after the editor and its display. The display outlives
    the editor built on it, and the popups outlive the editor's menus. */
class CSharedDisplaySkinGUI final : private SEditorCount,
                                    private SDisplayHolder,
                                    private SPopupsHolder,
                                    public CAudioPluginSkinGUI
{
public:
    CSharedDisplaySkinGUI() : SPopupsHolder(*display), CAudioPluginSkinGUI(display->GetBackend()) {}
};

} // namespace

ICustomPluginGUI* CreatePluginSkinGUI()
{
    try
    {
        return new CSharedDisplaySkinGUI();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace Velmor::Audio::Plugin
