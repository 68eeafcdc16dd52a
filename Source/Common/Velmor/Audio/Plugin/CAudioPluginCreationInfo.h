#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginOptions.h"

namespace Velmor::AppEngine
{
class ICustomAppModel;
}
namespace Velmor::Audio::DSP
{
class CFilterProductInfo;
class IFilter;
} // namespace Velmor::Audio::DSP

namespace Velmor::Audio::Plugin
{

class CPackageInfo;
class IPluginGUI;

/** Run before each of the plug-in's model files is parsed, so that a product can add its own
    model elements; the path is the model file's. */
using RegisterPluginModelObjects = void (*)(AppEngine::ICustomAppModel& model, const char* path);

/** What a format's create function hands to the plug-in internals: filled from the product's
    hooks, read once by the internals' constructor, then dropped. */
struct CAudioPluginCreationInfo
{
    /** The product's processor; the internals take it over. Must not be null. */
    DSP::IFilter* filter = nullptr;
    /** The product's GUI object, taken over by the internals; null for none. */
    IPluginGUI* gui = nullptr;
    /** The global settings' output refresh rate when "global.pref" has none. */
    double defaultRefreshRate = 50.0;
    /** Copied when not null. */
    const DSP::CFilterProductInfo* productInfo = nullptr;
    /** Builds the process-wide configuration once and is copied when not null. */
    const CPackageInfo* packageInfo = nullptr;
    CAudioPluginOptions options;
    RegisterPluginModelObjects registerModelObjects = nullptr;
};

} // namespace Velmor::Audio::Plugin
