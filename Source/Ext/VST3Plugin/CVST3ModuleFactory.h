#pragma once

#include <mutex>

#include "Ext/VST3Plugin/SVST3PluginClass.h"
#include "Platform/VST3/CPluginFactory.h"

namespace VelmorExt::VST3Plugin
{

/** The bundle's factory: at most one at a time, built on demand from the product's class. The
    factory information and class description are filled once, on the first build; a factory
    built after the host released the previous one registers the same class again. Any thread. */
class CVST3ModuleFactory final
{
public:
    using DescribeFunction = void (*)(SVST3PluginClass& plugin);

    /** describe is called once, on the first GetPluginFactory. */
    explicit CVST3ModuleFactory(DescribeFunction describe) noexcept : mDescribe(describe) {}
    CVST3ModuleFactory(const CVST3ModuleFactory&) = delete;
    CVST3ModuleFactory& operator=(const CVST3ModuleFactory&) = delete;

    /** The current factory with one more reference for the caller, or a new one with its first;
        null when the product describes no create function. */
    Velmor::Platform::VST3::IPluginFactory* GetPluginFactory();
    /** Runs the product's release of the module's process-wide resources, when it was
        described; for the host's last ModuleExit, after its last instance went. */
    void ReleaseModule();

private:
    void Describe();

    DescribeFunction mDescribe;
    std::mutex mMutex;
    bool mDescribed = false;
    Velmor::Platform::VST3::PFactoryInfo mFactoryInfo{};
    Velmor::Platform::VST3::PClassInfo2 mClassInfo{};
    Velmor::Platform::VST3::CPluginFactory::CreateFunction mCreate = nullptr;
    void (*mRelease)() = nullptr;
    Velmor::Platform::VST3::CPluginFactory* mFactory = nullptr; // no reference of its own
};

} // namespace VelmorExt::VST3Plugin
