// The product's entry hooks and descriptions, compiled into its bundle.
#include "Plugins/Kordrax/CKordrax.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/Plugin/CDeferredPluginGUI.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/Audio/Plugin/PluginEntryHooks.h"

namespace Velmor::Audio::Plugin
{

namespace
{

// Built at load, before any hook runs; released at unload.
const DSP::CFilterProductInfo gProductInfo("Tarnwick Audio", "Tarnwick's Kordrax (Mono)", "1.0.0",
                                           "Copyright Tarnwick Audio. All rights reserved.", "", 7,
                                           "TW Kordrax (Mono)");
const CPackageInfo gPackageInfo("Tarnwick Audio", "Tarnwick's Kordrax", "");

} // namespace

DSP::IFilter* CreateFilter()
{
    PluginsFilters::CKordrax::CConfig config;
    config.channelsCount = 1;
    config.metersEnabled = true;
    return new PluginsFilters::CKordrax(config);
}

IPluginGUI* CreatePluginGUI()
{
    // The skin GUI comes with the editor half (KordraxEditorEntry.cpp), made when an editor opens.
    return new CDeferredPluginGUI();
}

const DSP::CFilterProductInfo& GetFilterProductInfo()
{
    return gProductInfo;
}

const CPackageInfo& GetPackageInfo()
{
    return gPackageInfo;
}

double GetDefaultOutputRefreshRate()
{
    return 50.0;
}

CAudioPluginOptions& GetPluginOptions(CAudioPluginOptions& options)
{
    options.stateSavingEnabled = true;
    options.undoHistoryDepth = 128;
    options.skinChoiceOffered = true;
    options.startPresetMode = 2;
    options.spareFlag1 = true;
    options.spareFlag2 = true;
    options.spareFlag3 = true;
    options.spareFlag4 = false;
    options.spareFlag5 = false;
    options.customPropertiesRefreshedByEditor = false;
    options.programChangesAppliedByEditor = false;
    return options;
}

const std::array<char, 16>& GetPluginClassId()
{
    // Chosen once; hosts keep it in their projects, so it never changes.
    static const std::array<char, 16> id = {'\x4B', '\x72', '\x64', '\x78', '\x3A', '\x91', '\x4E', '\x0C',
                                            '\xA7', '\x52', '\x1D', '\xE8', '\x6F', '\x30', '\xB4', '\x15'};
    return id;
}

void RegisterCustomModelObjects(AppEngine::ICustomAppModel&, const char*)
{
}

} // namespace Velmor::Audio::Plugin
