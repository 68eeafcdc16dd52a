#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"

namespace Velmor::Audio::Plugin::Detail
{

/** Settings of one class held by value, growing by a step of 1 and keeping every field of the
    settings already there; new places get default-constructed settings. Seen as a vector of
    IMIDICCSetting. No lock: the owner guards resizing. */
template <class TSetting>
class TMIDICCSettingVector final : public Containers::IVector<IMIDICCSetting>
{
public:
    explicit TMIDICCSettingVector(int count = 0) { SetCount(count); }

    int GetCount() const override { return mSettings.GetCount(); }
    const IMIDICCSetting& GetItem(int index) const override { return mSettings[index]; }
    IMIDICCSetting& GetItem(int index) override { return mSettings[index]; }

    /** False for a negative count. */
    bool SetCount(int count) { return mSettings.SetSize(count, true); }
    TSetting& operator[](int index) noexcept { return mSettings[index]; }
    const TSetting& operator[](int index) const noexcept { return mSettings[index]; }

private:
    Core::TDynamicVector<TSetting, Core::CStepGrowthStrategy> mSettings;
};

} // namespace Velmor::Audio::Plugin::Detail
