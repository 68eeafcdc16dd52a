#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginOptions.h"

#include <array>

// What a product defines for the format wrappers: its processor, GUI object, descriptions,
// options and class identifier. Each creating hook returns a new object the caller owns; the
// descriptions are static and not owned. Called on the thread the host creates the plug-in on.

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

DSP::IFilter* CreateFilter();
/** Null when the product has no GUI object. */
IPluginGUI* CreatePluginGUI();
const DSP::CFilterProductInfo& GetFilterProductInfo();
const CPackageInfo& GetPackageInfo();
double GetDefaultOutputRefreshRate();
CAudioPluginOptions& GetPluginOptions(CAudioPluginOptions& options);
/** The same 16 bytes every time: hosts store it in their projects. */
const std::array<char, 16>& GetPluginClassId();
void RegisterCustomModelObjects(AppEngine::ICustomAppModel& model, const char* path);

} // namespace Velmor::Audio::Plugin
