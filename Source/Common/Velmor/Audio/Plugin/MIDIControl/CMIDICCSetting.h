#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/System/Sync/TLazyMTEventProviders.h"

#include <atomic>
#include <cstdint>

namespace Velmor::Audio::Plugin
{

/** The MIDI CC setting of a parameter, stored in the plug-in state and the global settings.
    Every field is its own relaxed atomic, so the audio thread (MIDI handling, MIDI learn) and
    the GUI may use it at once; no lock spans several fields. The automation default is the
    constructor's and only serves to read states written before version 3. Copies start with no
    listeners. */
class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
    explicit CMIDICCSetting(bool automationDefault = false) noexcept;
    /** Every field, the automation default included. */
    CMIDICCSetting(const CMIDICCSetting& other) noexcept;
    /** The interface fields; the automation default becomes false. */
    explicit CMIDICCSetting(const IMIDICCSetting& other) noexcept;
    /** Every field, the automation default included; raises no event. */
    CMIDICCSetting& operator=(const CMIDICCSetting& other) noexcept;
    ~CMIDICCSetting() override = default;

    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const noexcept override { return mMIDIEnabled.load(std::memory_order_relaxed); }
    int GetType() const noexcept override { return mType.load(std::memory_order_relaxed); }
    void SetType(int type) override;
    int GetChannel() const noexcept override { return mChannel.load(std::memory_order_relaxed); }
    void SetChannel(int channel) override;
    int GetNumber() const noexcept override { return mNumber.load(std::memory_order_relaxed); }
    void SetNumber(int number) override;
    void SetAutomationEnabled(bool enabled) override;
    bool IsAutomationEnabled() const noexcept override { return mAutomationEnabled.load(std::memory_order_relaxed); }
    DataModel::Objects::EParamValueCurve GetCurve() const noexcept override
    {
        return static_cast<DataModel::Objects::EParamValueCurve>(mCurve.load(std::memory_order_relaxed));
    }
    void SetCurve(DataModel::Objects::EParamValueCurve curve) override;
    double GetMin() const noexcept override { return mMin.load(std::memory_order_relaxed); }
    /** Only a value less or greater than the stored one is a change: a NaN changes nothing. */
    void SetMin(double min) override;
    double GetMax() const noexcept override { return mMax.load(std::memory_order_relaxed); }
    void SetMax(double max) override;
    /** Made when first asked for, never on the audio thread: most settings are never listened to. */
    Core::IEventProvider& GetChangedEvent() override { return mChanged.Get(0); }

    bool GetAutomationDefault() const noexcept { return mAutomationDefault; }

    /** Raised after a change of any setting's curve, minimum or maximum (setters, assignment,
        reading a state), once the new fields are stored: a reader that converts through a
        setting many times keeps what it read while the count stays. Acquire: fields read after
        it are at least as new as the count. */
    static std::uint64_t GetConversionChanges() noexcept { return sConversionChanges.load(std::memory_order_acquire); }

    /** False when the curve or the kind has no stored name (nothing is written for it). */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** Reads versions 0 to 3; the changed event follows once when a field changed. False when a
        value is missing or unknown; a missing curve, or one with an unknown name, becomes
        "Linear". A minimum or maximum that is not a finite number keeps the current one. */
    [[nodiscard]] bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** The stored name of a curve ("Log3" ... "Exp3"), null above 12. */
    static const char* GetCurveName(DataModel::Objects::EParamValueCurve curve) noexcept;
    /** The stored name of a message kind ("CC", "NoteOnOff", "Note"), null otherwise. */
    static const char* GetTypeName(int type) noexcept;

private:
    void CopyFields(const CMIDICCSetting& other) noexcept;
    // Release: the fields stored before are seen by whoever acquires the raised count.
    static void NoteConversionChange() noexcept { sConversionChanges.fetch_add(1, std::memory_order_release); }

    inline static std::atomic<std::uint64_t> sConversionChanges{0};

    std::atomic<int> mChannel{0};
    std::atomic<int> mNumber{0};
    std::atomic<bool> mMIDIEnabled{false};
    std::atomic<bool> mAutomationEnabled;
    bool mAutomationDefault;
    std::atomic<double> mMin{0.0};
    std::atomic<double> mMax{0.0};
    std::atomic<int> mCurve{static_cast<int>(DataModel::Objects::EParamValueCurve::Linear)};
    std::atomic<int> mType{0};
    System::TLazyMTEventProviders<1> mChanged;
};

} // namespace Velmor::Audio::Plugin
