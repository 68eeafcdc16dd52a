#include "Ext/VST3Plugin/CVST3ModuleFactory.h"

#include "Velmor/Audio/DSP/FilterInfo/FilterCategories.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace VelmorExt::VST3Plugin
{

using namespace Velmor::Platform::VST3;

namespace
{

template <std::size_t N>
void CopyText(char (&target)[N], const std::string& text) noexcept
{
    std::memset(target, 0, N);
    std::memcpy(target, text.data(), std::min(text.size(), N - 1));
}

} // namespace

void CVST3ModuleFactory::Describe()
{
    SVST3PluginClass plugin;
    if (mDescribe != nullptr)
        mDescribe(plugin);

    CopyText(mFactoryInfo.vendor, plugin.vendor);
    mFactoryInfo.flags = kUnicode;

    std::memcpy(mClassInfo.cid, plugin.classId.data(), 16);
    mClassInfo.cardinality = kManyInstances;
    CopyText(mClassInfo.category, kVstAudioEffectClass);
    CopyText(mClassInfo.name, plugin.name);
    mClassInfo.classFlags = 0;
    CopyText(mClassInfo.subCategories, Velmor::Audio::DSP::GetFilterCategorySubCategory(plugin.category));
    CopyText(mClassInfo.vendor, plugin.vendor);
    CopyText(mClassInfo.version, plugin.version);
    CopyText(mClassInfo.sdkVersion, "VST 3.6.13");
    mCreate = plugin.create;
    mRelease = plugin.releaseModule;
    mDescribed = true;
}

void CVST3ModuleFactory::ReleaseModule()
{
    void (*release)() = nullptr;
    {
        std::lock_guard lock(mMutex);
        release = mRelease;
    }
    if (release != nullptr)
        release();
}

IPluginFactory* CVST3ModuleFactory::GetPluginFactory()
{
    std::lock_guard lock(mMutex);
    // A factory whose last release is running on another thread is still in the slot until its
    // destructor gets this lock: it is not handed out, a new one takes its place.
    if (mFactory != nullptr && mFactory->TryAddRef())
        return mFactory;
    if (!mDescribed)
        Describe();
    if (mCreate == nullptr)
        return nullptr;
    auto* factory = new CPluginFactory(mFactoryInfo);
    if (!factory->RegisterClass(mClassInfo, mCreate))
    {
        factory->release(); // not in the slot yet: its destructor does not take the lock
        return nullptr;
    }
    factory->SetOwnerSlot(&mFactory, mMutex);
    mFactory = factory;
    return factory;
}

} // namespace VelmorExt::VST3Plugin
