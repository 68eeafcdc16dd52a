/*
 * Keeps one parameter's MIDI CC setting in independent atomics, copies it, and moves it to and
 * from a named-value stream. The plain setters swap the stored value and raise the changed event
 * only when it differed. Changes to curve, minimum or maximum also raise the class-wide conversion
 * count, after the store and before any event, so a listener that converts again already sees the
 * new count. Reading a stream stores field by field and compares with a copy taken beforehand, so
 * listeners hear of it once, at the end.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cmath>
#include <cstring>

namespace Velmor::Audio::Plugin
{

using DataModel::Objects::EParamValueCurve;

namespace
{

// Indexed by the curve's numeric value and written to states as text, so neither the order nor the
// spelling can change without altering what stored states mean. A curve of value 4, for example,
// is stored as "Square Root".
constexpr const char* kCurveNames[] = {"Log3", "Log2",   "Log1", "Log0", "Square Root", "Log", "Linear",
                                       "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};
// Indexed by the message kind, under the same rule: kind 1 is stored as "NoteOnOff".
constexpr const char* kTypeNames[] = {"CC", "NoteOnOff", "Note"};
constexpr int kCCSettingVersion = 3;

// Stores the value and answers whether it differed.
template <class T>
bool Exchange(std::atomic<T>& field, T value) noexcept
{
    // The swap is one atomic step, so when two threads set the same new value at once only one of
    // them sees a difference and notifies.
    return field.exchange(value, std::memory_order_relaxed) != value;
}

bool ExchangeDouble(std::atomic<double>& field, double value) noexcept
{
    const double stored = field.load(std::memory_order_relaxed);
    // Neither comparison holds for equal numbers or when a NaN is involved, so in those cases
    // nothing is stored and no change is reported.
    if (!(value < stored) && !(value > stored))
        return false;
    field.store(value, std::memory_order_relaxed);
    return true;
}

// A text read from the stream, released with the reader.
struct SText
{
    // Starts null so that the destructor is harmless when the stream delivers no text.
    char* text = nullptr;
    SText() = default;
    // A copy would release the same array twice.
    SText(const SText&) = delete;
    SText& operator=(const SText&) = delete;
    ~SText() { delete[] text; }
};

} // namespace

CMIDICCSetting::CMIDICCSetting(bool automationDefault) noexcept
    : mAutomationEnabled(automationDefault), mAutomationDefault(automationDefault)
{
}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other) noexcept
    : mAutomationEnabled(other.IsAutomationEnabled()), mAutomationDefault(other.mAutomationDefault)
{
    // Written out by hand because atomics cannot be copied. No conversion change is noted here,
    // unlike in assignment.
    CopyFields(other);
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other) noexcept
    : mAutomationEnabled(other.IsAutomationEnabled()), mAutomationDefault(false)
{
    // The interface has no automation default to take over, hence the fixed false above.
    mChannel.store(other.GetChannel(), std::memory_order_relaxed);
    mNumber.store(other.GetNumber(), std::memory_order_relaxed);
    mMIDIEnabled.store(other.IsMIDIEnabled(), std::memory_order_relaxed);
    mMin.store(other.GetMin(), std::memory_order_relaxed);
    mMax.store(other.GetMax(), std::memory_order_relaxed);
    mCurve.store(static_cast<int>(other.GetCurve()), std::memory_order_relaxed);
    mType.store(other.GetType(), std::memory_order_relaxed);
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other) noexcept
{
    if (this != &other)
    {
        CopyFields(other);
        // A plain bool, not an atomic like the fields around it: no other thread may read this
        // setting's default during an assignment.
        mAutomationDefault = other.mAutomationDefault;
        // Comes after all the stores, so a reader that acquires the new count also sees the copied
        // fields. It is raised even when the copied values were equal.
        NoteConversionChange();
    }
    return *this;
}

void CMIDICCSetting::CopyFields(const CMIDICCSetting& other) noexcept
{
    mChannel.store(other.GetChannel(), std::memory_order_relaxed);
    mNumber.store(other.GetNumber(), std::memory_order_relaxed);
    mMIDIEnabled.store(other.IsMIDIEnabled(), std::memory_order_relaxed);
    mAutomationEnabled.store(other.IsAutomationEnabled(), std::memory_order_relaxed);
    mMin.store(other.GetMin(), std::memory_order_relaxed);
    mMax.store(other.GetMax(), std::memory_order_relaxed);
    // Copies the raw number, so a value without a curve name survives unchanged.
    mCurve.store(other.mCurve.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mType.store(other.GetType(), std::memory_order_relaxed);
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled)
{
    if (Exchange(mMIDIEnabled, enabled))
        mChanged.Notify(0);
}

void CMIDICCSetting::SetType(int type)
{
    if (Exchange(mType, type))
        mChanged.Notify(0);
}

void CMIDICCSetting::SetChannel(int channel)
{
    if (Exchange(mChannel, channel))
        mChanged.Notify(0);
}

void CMIDICCSetting::SetNumber(int number)
{
    if (Exchange(mNumber, number))
        mChanged.Notify(0);
}

void CMIDICCSetting::SetAutomationEnabled(bool enabled)
{
    if (Exchange(mAutomationEnabled, enabled))
        mChanged.Notify(0);
}

void CMIDICCSetting::SetCurve(EParamValueCurve curve)
{
    if (Exchange(mCurve, static_cast<int>(curve)))
    {
        // Counted before the event: a listener that compares the count finds its kept conversions
        // outdated and makes them again.
        NoteConversionChange();
        mChanged.Notify(0);
    }
}

void CMIDICCSetting::SetMin(double min)
{
    if (ExchangeDouble(mMin, min))
    {
        NoteConversionChange();
        mChanged.Notify(0);
    }
}

void CMIDICCSetting::SetMax(double max)
{
    if (ExchangeDouble(mMax, max))
    {
        NoteConversionChange();
        mChanged.Notify(0);
    }
}

const char* CMIDICCSetting::GetCurveName(EParamValueCurve curve) noexcept
{
    // A negative value becomes a very large unsigned one, so a single comparison rejects both ends
    // of the range.
    const auto index = static_cast<unsigned int>(curve);
    return index < std::size(kCurveNames) ? kCurveNames[index] : nullptr;
}

const char* CMIDICCSetting::GetTypeName(int type) noexcept
{
    return type >= 0 && type < static_cast<int>(std::size(kTypeNames)) ? kTypeNames[type] : nullptr;
}

bool CMIDICCSetting::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // Each later line puts its write before "&& ok", so one failed write does not stop the others.
    // The result is true only when all succeeded.
    bool ok = stream.WriteInt("channel", GetChannel());
    ok = stream.WriteInt("version", kCCSettingVersion) && ok;
    ok = stream.WriteInt("number", GetNumber()) && ok;
    ok = stream.WriteBool("midiEnabled", IsMIDIEnabled()) && ok;
    ok = stream.WriteBool("automationEnabled", IsAutomationEnabled()) && ok;
    const char* curve = GetCurveName(GetCurve());
    // The null test comes first and skips the write, leaving the entry out and making the result
    // false.
    ok = curve != nullptr && stream.WriteString("curve", curve) && ok;
    ok = stream.WriteDouble("min", GetMin()) && ok;
    ok = stream.WriteDouble("max", GetMax()) && ok;
    const char* type = GetTypeName(GetType());
    ok = type != nullptr && stream.WriteString("type", type) && ok;
    return ok;
}

// Nothing is rolled back on failure: a false result can still leave new values in some fields, and
// the changed event reports them.
bool CMIDICCSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const CMIDICCSetting before(*this);
    // With the flag set, the newest layout is expected whatever version number was read.
    const bool newest = stream.GetModeFlag();

    // Stays at 0, the oldest layout, when no version is delivered.
    int version = 0;
    bool ok = stream.ReadInt("version", version);
    // Preset with the current value, which therefore remains if the read delivers nothing.
    int channel = GetChannel();
    ok = stream.ReadInt("channel", channel) && ok;
    int number = GetNumber();
    ok = stream.ReadInt("number", number) && ok;
    mChannel.store(channel, std::memory_order_relaxed);
    mNumber.store(number, std::memory_order_relaxed);

    bool midiEnabled = IsMIDIEnabled();
    if (version >= 3 || newest)
    {
        bool automationEnabled = IsAutomationEnabled();
        ok = stream.ReadBool("midiEnabled", midiEnabled) && ok;
        ok = stream.ReadBool("automationEnabled", automationEnabled) && ok;
        mAutomationEnabled.store(automationEnabled, std::memory_order_relaxed);
    }
    else
    {
        // States before version 3 hold a single switch. It is taken for MIDI, while automation
        // falls back to the constructor's default.
        ok = stream.ReadBool("enabled", midiEnabled) && ok;
        mAutomationEnabled.store(mAutomationDefault, std::memory_order_relaxed);
    }
    mMIDIEnabled.store(midiEnabled, std::memory_order_relaxed);

    // Unlike the other fields, the curve is not preset with the current one, so a failed lookup
    // resets it.
    int curve = static_cast<int>(EParamValueCurve::Linear);
    bool curveFound = false;
    {
        SText text;
        if (stream.ReadString("curve", text.text) && text.text != nullptr)
        {
            for (int i = 0; i < static_cast<int>(std::size(kCurveNames)); ++i)
            {
                if (std::strcmp(text.text, kCurveNames[i]) == 0)
                {
                    curve = i;
                    curveFound = true;
                    break;
                }
            }
        }
    }
    ok = curveFound && ok;
    mCurve.store(curve, std::memory_order_relaxed);

    for (auto [name, field] : {std::pair{"min", &mMin}, std::pair{"max", &mMax}})
    {
        double value = 0.0;
        // Infinities and NaN count as failed reads, so they never reach the field.
        const bool read = stream.ReadDouble(name, value) && std::isfinite(value);
        if (read)
            field->store(value, std::memory_order_relaxed);
        ok = read && ok;
    }

    // A version 1 state has no kind entry: the current kind stays and the result is not made false
    // by it.
    if (version >= 2 || newest)
    {
        SText text;
        bool typeFound = false;
        if (stream.ReadString("type", text.text) && text.text != nullptr)
        {
            for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i)
            {
                if (std::strcmp(text.text, kTypeNames[i]) == 0)
                {
                    mType.store(i, std::memory_order_relaxed);
                    typeFound = true;
                    break;
                }
            }
        }
        ok = typeFound && ok;
    }

    const bool changed = before.GetChannel() != GetChannel() || before.GetNumber() != GetNumber() ||
                         before.IsMIDIEnabled() != IsMIDIEnabled() ||
                         before.IsAutomationEnabled() != IsAutomationEnabled() || before.GetMin() != GetMin() ||
                         before.GetMax() != GetMax() || before.GetType() != GetType() ||
                         before.GetCurve() != GetCurve();
    // A NaN end read before counts as changed: one conversion made again too many is harmless.
    if (before.GetMin() != GetMin() || before.GetMax() != GetMax() || before.GetCurve() != GetCurve())
        NoteConversionChange();
    // Raised after the last store, so listeners see the complete new setting rather than a
    // half-read one.
    if (changed)
        mChanged.Notify(0);
    return ok;
}

} // namespace Velmor::Audio::Plugin
