#pragma once

#include <string>

#include "Platform/VST3/CPluginFactory.h"

namespace VelmorExt::VST3Plugin
{

/** What a product tells the bundle about its one plug-in class: the fixed 16-byte class
    identifier, the texts of its description, its product category (an index into the
    sub-category table), the function that makes a new component and the one that gives back
    what the module holds for the whole process (threads, caches) before it is unloaded. */
struct SVST3PluginClass
{
    Velmor::Platform::VST3::InterfaceId classId{};
    std::string vendor;
    std::string name;
    std::string version;
    int category = -1;
    Velmor::Platform::VST3::CPluginFactory::CreateFunction create = nullptr;
    void (*releaseModule)() = nullptr;
};

} // namespace VelmorExt::VST3Plugin
