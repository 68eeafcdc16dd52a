// The bundle's class description and create function from the product's entry hooks; compiled
// into a product's bundle next to its hooks.
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Ext/VST3Plugin/VST3PluginHooks.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/ProcessResources.h"
#include "Velmor/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Velmor/Audio/Plugin/PluginEntryHooks.h"

#include <cstring>

namespace VelmorExt::VST3Plugin
{

namespace
{

// The component is handed out through its IComponent base, which settles which FUnknown pointer
// the caller gets. Each call asks the hooks for a filter and a GUI of its own.
Velmor::Platform::VST3::FUnknown* CreatePlug(void*)
{
    namespace Plugin = Velmor::Audio::Plugin;
    Plugin::CAudioPluginCreationInfo info;
    info.filter = Plugin::CreateFilter();
    info.gui = Plugin::CreatePluginGUI();
    info.productInfo = &Plugin::GetFilterProductInfo();
    info.packageInfo = &Plugin::GetPackageInfo();
    info.defaultRefreshRate = Plugin::GetDefaultOutputRefreshRate();
    Plugin::GetPluginOptions(info.options);
    info.registerModelObjects = &Plugin::RegisterCustomModelObjects;
    // Only the filter is required: without one there is no component, while a null gui is passed
    // on in info.
    if (info.filter == nullptr)
        return nullptr;
    return static_cast<Velmor::Platform::VST3::IComponent*>(new CVST3Plug(info));
}

// Assigning a null const char* to a std::string is undefined behaviour, so a text the product
// leaves out becomes an empty one.
const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}

void ReleaseModule()
{
    (void)Velmor::Audio::DSP::ReleaseProcessResources(); // what is still in use stays
}

} // namespace

void DescribeVST3PluginClass(SVST3PluginClass& plugin)
{
    const auto& product = Velmor::Audio::Plugin::GetFilterProductInfo();
    // Exactly 16 bytes are copied, so both identifiers must hold at least that many.
    std::memcpy(plugin.classId.data(), Velmor::Audio::Plugin::GetPluginClassId().data(), 16);
    plugin.vendor = Text(product.GetVendor());
    plugin.name = Text(product.GetName());
    plugin.version = Text(product.GetVersion());
    plugin.category = product.GetCategory();
    // Only the address is stored here: describing the class makes no filter and no GUI.
    plugin.create = &CreatePlug;
    plugin.releaseModule = &ReleaseModule;
}

} // namespace VelmorExt::VST3Plugin
