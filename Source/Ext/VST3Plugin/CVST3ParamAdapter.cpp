#include "Ext/VST3Plugin/CVST3ParamAdapter.h"

#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Velmor/Audio/Plugin/MIDIControl/CInputMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <typeinfo>

namespace VelmorExt::VST3Plugin
{

namespace VST3 = Velmor::Platform::VST3;
namespace Objects = Velmor::DataModel::Objects;

CVST3EditRoute::EWay CVST3EditRoute::GetWay() const noexcept
{
    const std::thread::id self = std::this_thread::get_id();
    if (self == mBlockThread.load(std::memory_order_acquire))
        return EWay::Block;
    if (self == mHostThread.load(std::memory_order_acquire))
        return EWay::Host;
    return EWay::Deferred;
}

void CVST3EditRoute::BeginBlock(VST3::IParameterChanges* outputs) noexcept
{
    mOutputs = outputs;
    mOffset = 0;
    mBlockThread.store(std::this_thread::get_id(), std::memory_order_release);
}

void CVST3EditRoute::EndBlock() noexcept
{
    mBlockThread.store(std::thread::id(), std::memory_order_release);
    mOutputs = nullptr;
}

void CVST3EditRoute::SetMarkedRange(VST3::ParamID firstIdentifier, int count)
{
    mFirstMarked = firstIdentifier;
    mMarkedCount = static_cast<std::size_t>(std::max(count, 0));
    mMarks = std::vector<SMarkWord>((mMarkedCount + 63) / 64);
}

void CVST3EditRoute::EndPoints() noexcept
{
    mTakingPoints = false;
    if (mPointStores == 0)
        return;
    // As NoteValueStore orders them: every value stored before its mark (release), every mark
    // set before the count that tells a reader to look.
    for (SMarkWord& word : mMarks)
        if (word.points != 0)
        {
            word.stored.fetch_or(word.points, std::memory_order_release);
            word.points = 0;
        }
    mValueStores.fetch_add(mPointStores, std::memory_order_release);
    mPointStores = 0;
}

bool CVST3EditRoute::AddBlockPoint(VST3::ParamID id, double normalized) noexcept
{
    if (mOutputs == nullptr)
        return false;
    VST3::int32 index = 0;
    VST3::IParamValueQueue* queue = mOutputs->addParameterData(id, index);
    return queue != nullptr && queue->addPoint(mOffset, normalized, index) == VST3::kResultOk;
}

void CVST3ParamAdapter::Init(ParamID identifier, const IConstParamInfo& info,
                             const Velmor::Audio::Plugin::IMIDICCSetting* setting, CVST3EditRoute* route,
                             CVST3NoticeHold* hold)
{
    mOwnInfo = std::make_unique<Objects::CParamInfo>();
    mOwnInfo->CopyFrom(info);
    Setup(identifier, *mOwnInfo, setting, route, hold);
}

void CVST3ParamAdapter::InitBorrowed(ParamID identifier, const IConstParamInfo& info,
                                     const Velmor::Audio::Plugin::IMIDICCSetting* setting, CVST3EditRoute* route,
                                     CVST3NoticeHold* hold)
{
    mOwnInfo.reset();
    Setup(identifier, info, setting, route, hold);
}

void CVST3ParamAdapter::Setup(ParamID identifier, const IConstParamInfo& info,
                              const Velmor::Audio::Plugin::IMIDICCSetting* setting, CVST3EditRoute* route,
                              CVST3NoticeHold* hold)
{
    mIdentifier = identifier;
    mHold = hold;
    mInfo.store(&info, std::memory_order_release);
    mSetting.store(setting, std::memory_order_release);
    mSettingGiven = setting;
    // Only these two classes, whose getters are the base's own: a class of its own may read
    // its fields otherwise.
    const bool own = setting != nullptr && (typeid(*setting) == typeid(Velmor::Audio::Plugin::CMIDICCSetting) ||
                                            typeid(*setting) == typeid(Velmor::Audio::Plugin::CInputMIDICCSetting));
    mSettingFields = own ? dynamic_cast<const Velmor::Audio::Plugin::CMIDICCSetting*>(setting) : nullptr;
    mRoute = route;
    mValue.store(info.GetDefaultValue(), std::memory_order_release);
    NoteKeyChange();
}

void CVST3ParamAdapter::KeepDescription()
{
    if (mOwnInfo != nullptr)
        return;
    auto own = std::make_unique<Objects::CParamInfo>();
    own->CopyFrom(Info());
    mInfo.store(own.get(), std::memory_order_release);
    mOwnInfo = std::move(own);
    NoteKeyChange();
}

void CVST3ParamAdapter::SetComponentHandler(VST3::IComponentHandler* handler) noexcept
{
    mHandler.store(handler, std::memory_order_release);
}

double CVST3ParamAdapter::ToNormalized(double plain) const noexcept
{
    if (const auto* setting = mSetting.load(std::memory_order_acquire))
        return Objects::ParamValueToNormalized(Info(), *setting, plain);
    return Objects::ParamValueToNormalized(Info(), plain);
}

double CVST3ParamAdapter::ToPlain(double normalized) const noexcept
{
    if (normalized != normalized)
        return GetValue();
    normalized = LimitNormalized(normalized, 0.0);
    if (const auto* setting = mSetting.load(std::memory_order_acquire))
        return Objects::NormalizedToParamValue(Info(), *setting, normalized);
    return Objects::NormalizedToParamValue(Info(), normalized, GetValue());
}

// Inline in this file: a moving block stores every point through it.
[[gnu::always_inline]] inline void CVST3ParamAdapter::Store(double plain, bool point)
{
    ForgetHostValue();
    const double old = ExchangeValue(plain, point);
    if (old == plain)
        return;
    // The points of a held block: the hold was asked once for all of them.
    if (point && mHold != nullptr && mRoute != nullptr && mRoute->ArePointsHeld())
        HoldValueNotice();
    else
        NotifyValueChanged();
}

[[gnu::always_inline]] inline void CVST3ParamAdapter::HoldValueNotice() noexcept
{
    // A value notice still held needs no second mark, and the locked operation is spared for
    // every block but the first after a delivery. Sound because the value's exchange, this
    // look, the deliverer's exchange of the notices and its listeners' reading of the value
    // are all sequentially consistent: a look that still sees the mark comes before the
    // exchange that clears it, so the listeners it calls read this value or a later one.
    if ((mHeld.load(std::memory_order_seq_cst) & kHeldValue) == 0)
        mHeld.fetch_or(kHeldValue, std::memory_order_seq_cst);
    mHold->MarkHeld();
}

void CVST3ParamAdapter::NotifyValueChanged()
{
    if (IsHeld())
    {
        HoldValueNotice();
        return;
    }
    DeliverHeldNotices(); // what came before goes first
    Notify(&SEvents::valueChanged);
}

void CVST3ParamAdapter::NotifyCapture(bool begin)
{
    if (IsHeld())
    {
        std::uint32_t held = mHeld.load(std::memory_order_relaxed);
        std::uint32_t next = 0;
        do
            next = (held + kHeldGestureUnit) | (held < kHeldGestureUnit && !begin ? kHeldFirstIsEnd : 0u);
        while (!mHeld.compare_exchange_weak(held, next, std::memory_order_release, std::memory_order_relaxed));
        mHold->MarkHeld();
        return;
    }
    DeliverHeldNotices();
    Notify(begin ? &SEvents::beginCapture : &SEvents::endCapture);
}

void CVST3ParamAdapter::DeliverHeldNotices()
{
    if (mHeld.load(std::memory_order_relaxed) == 0)
        return;
    const std::uint32_t held = mHeld.exchange(0, std::memory_order_seq_cst); // NotifyValueChanged
    std::uint32_t changes = held / kHeldGestureUnit;
    bool begin = (held & kHeldFirstIsEnd) == 0;
    // The values went with the first gesture held, inside it: after its begin, before its end.
    if (changes > 0 && begin)
    {
        Notify(&SEvents::beginCapture);
        --changes;
        begin = false;
    }
    if ((held & kHeldValue) != 0)
        Notify(&SEvents::valueChanged);
    for (; changes > 0; --changes, begin = !begin)
        Notify(begin ? &SEvents::beginCapture : &SEvents::endCapture);
}

CVST3ParamAdapter::~CVST3ParamAdapter()
{
    delete mEvents.load(std::memory_order_acquire);
}

CVST3ParamAdapter::SEvents& CVST3ParamAdapter::Events()
{
    SEvents* events = mEvents.load(std::memory_order_acquire);
    if (events != nullptr)
        return *events;
    auto made = std::make_unique<SEvents>();
    // The loser of a race takes the winner's; release: a notifying thread that finds the
    // pointer finds the providers built.
    if (mEvents.compare_exchange_strong(events, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *events;
}

void CVST3ParamAdapter::Notify(Velmor::System::CMTEventProvider SEvents::*provider)
{
    // Not made yet: nobody was ever given a provider, so nobody listens.
    if (SEvents* events = mEvents.load(std::memory_order_acquire))
        (events->*provider).Notify();
}

void CVST3ParamAdapter::SetHostValue(double normalized) noexcept
{
    mHostValue.store(LimitNormalized(normalized, GetHostValue()), std::memory_order_release);
}

double CVST3ParamAdapter::GetHostValue() const noexcept
{
    const double value = mHostValue.load(std::memory_order_acquire);
    return value == kNoHostValue ? GetNormalizedValue() : value;
}

double CVST3ParamAdapter::GetStateValue() const noexcept
{
    const double host = mHostValue.load(std::memory_order_acquire);
    return host == kNoHostValue ? GetValue() : ToPlain(host);
}

void CVST3ParamAdapter::CloseHostGesture() noexcept
{
    if (VST3::IComponentHandler* handler = mEditHandler.exchange(nullptr, std::memory_order_acq_rel))
        handler->endEdit(mIdentifier);
}

void CVST3ParamAdapter::SetValue(double plain)
{
    // A model's links, learned controllers and the GUI write here: the range holds for them as
    // for the host's values, a NaN keeping the value.
    plain = Objects::LimitToParamRange(Info(), plain, GetValue());
    ForgetHostValue(); // the plug-in's own word
    const double old = ExchangeValue(plain);
    switch (GetWay())
    {
    case CVST3EditRoute::EWay::Block:
        if (!mRoute->AddBlockPoint(mIdentifier, ToNormalized(plain)))
            MarkPendingOutput();
        break;
    case CVST3EditRoute::EWay::Host:
        if (VST3::IComponentHandler* handler = mHandler.load(std::memory_order_acquire))
        {
            // Hosts take a performEdit only inside a gesture: an edit outside one gets its own.
            const bool inGesture = mEditHandler.load(std::memory_order_acquire) == handler;
            if (!inGesture)
                handler->beginEdit(mIdentifier);
            handler->performEdit(mIdentifier, ToNormalized(plain));
            if (!inGesture)
                handler->endEdit(mIdentifier);
        }
        break;
    case CVST3EditRoute::EWay::Deferred: MarkPendingOutput(); break;
    }
    if (old != plain)
        NotifyValueChanged();
}

void CVST3ParamAdapter::SetNormalizedValue(double normalized)
{
    if (!std::isnan(normalized))
        (void)TakeNormalized(normalized);
}

double CVST3ParamAdapter::TakeNormalized(double normalized)
{
    // Both ways through one reading of the MIDI setting, as the point is checked and then taken.
    std::optional<Objects::CSettingConversions> conversions;
    if (const auto* setting = mSetting.load(std::memory_order_acquire))
        conversions.emplace(Info(), *setting);
    return TakeNormalizedWith(normalized, conversions ? &*conversions : nullptr);
}

// Inline in this file, as Store: the one way a point, the host's or a model's, is taken.
[[gnu::always_inline]] inline double
CVST3ParamAdapter::TakeNormalizedWith(double normalized, const Objects::CSettingConversions* conversions, bool point)
{
    DropPendingOutput();
    normalized = LimitNormalized(normalized, 0.0);
    const double current = GetValue();
    // Limited above: the conversions need not limit it again.
    const double plain = conversions != nullptr ? conversions->ToParamValueOfFraction(normalized)
                                                : Objects::NormalizedToParamValue(Info(), normalized, current);
    // The value it holds, to the bit (a stepped parameter's small moves): storing it again
    // would change nothing, so neither the test below nor the store is needed.
    if (std::bit_cast<std::uint64_t>(plain) == std::bit_cast<std::uint64_t>(current))
    {
        ForgetHostValue();
        return current;
    }
    // The current value's own normalized keeps it, whatever it converts back to.
    const double known =
        conversions != nullptr ? conversions->ToNormalized(current) : Objects::ParamValueToNormalized(Info(), current);
    if (normalized == known)
    {
        ForgetHostValue();
        return current;
    }
    Store(plain, point);
    return plain;
}

CVST3ParamAdapter::SConversionKey CVST3ParamAdapter::GetConversionKey() const noexcept
{
    SConversionKey key;
    key.info = mInfo.load(std::memory_order_acquire);
    key.setting = mSetting.load(std::memory_order_acquire);
    if (key.setting != nullptr)
    {
        key.curve = static_cast<int>(key.setting->GetCurve());
        key.min = key.setting->GetMin();
        key.max = key.setting->GetMax();
    }
    return key;
}

bool CVST3ParamAdapter::IsBlockKey() const noexcept
{
    // GetConversionKey() == mBlockKey, each field read only while the ones before agree; with
    // no setting both keys hold zeros for the rest.
    if (mInfo.load(std::memory_order_acquire) != mBlockKey.info)
        return false;
    const Velmor::Audio::Plugin::IMIDICCSetting* setting = mSetting.load(std::memory_order_acquire);
    if (setting != mBlockKey.setting)
        return false;
    if (setting == nullptr)
        return true;
    return static_cast<int>(setting->GetCurve()) == mBlockKey.curve && setting->GetMin() == mBlockKey.min &&
           setting->GetMax() == mBlockKey.max;
}

void CVST3ParamAdapter::MakePointKey(std::uint32_t keyChanges, std::uint64_t settingChanges) noexcept
{
    const SConversionKey key = GetConversionKey();
    if (key.setting != nullptr)
        mBlockConversions = Objects::CSettingConversions(*key.info, *key.setting);
    mBlockKey = key;
    mPointConverts = key.setting != nullptr;
    if (key.setting == nullptr || (key.setting == mSettingGiven && mSettingFields != nullptr))
    {
        // A change while the key was read moved a count: made again at the next point.
        mPointKey = EPointKey::Counted;
        mPointKeyChanges = keyChanges;
        mPointSettingChanges = settingChanges;
        return;
    }
    // A setting that changed while it was read may have given a mix of old and new: made again
    // at the next point, which does not count as a repeat either.
    mPointKey = GetConversionKey() == key ? EPointKey::Compared : EPointKey::None;
}

void CVST3ParamAdapter::SetBlockValue(double normalized)
{
    if (std::isnan(normalized))
        return;
    // The counts before what they count: a change after this reading comes after the point and
    // has moved them for the next one.
    const std::uint32_t keyChanges = mKeyChanges.load(std::memory_order_acquire);
    const std::uint64_t settingChanges = Velmor::Audio::Plugin::CMIDICCSetting::GetConversionChanges();
    const bool sameKey = mPointKey == EPointKey::Counted
                             ? keyChanges == mPointKeyChanges && settingChanges == mPointSettingChanges
                             : mPointKey == EPointKey::Compared && IsBlockKey();
    // Both conversions are functions of the point, the value and the key alone, so the same
    // three give the same outcome: the value stays.
    if (sameKey && normalized == mLastPoint && GetValue() == mLastPointValue)
    {
        DropPendingOutput();
        ForgetHostValue();
        return;
    }
    if (!sameKey)
        MakePointKey(keyChanges, settingChanges);
    mLastPoint = normalized;
    mLastPointValue = TakeNormalizedWith(normalized, mPointConverts ? &mBlockConversions : nullptr, true);
}

void CVST3ParamAdapter::SetPlainValue(double plain)
{
    Store(plain);
}

void CVST3ParamAdapter::BeginCapture()
{
    const bool host = GetWay() == CVST3EditRoute::EWay::Host;
    const int bit = host ? kHostGesture : kBlockGesture;
    const int before = mCapturing.fetch_or(bit, std::memory_order_acq_rel);
    if ((before & bit) != 0)
        return;
    if (host)
    {
        VST3::IComponentHandler* handler = mHandler.load(std::memory_order_acquire);
        if (handler != nullptr)
            handler->beginEdit(mIdentifier);
        mEditHandler.store(handler, std::memory_order_release);
    }
    if (before == 0)
        NotifyCapture(true);
}

void CVST3ParamAdapter::EndCapture()
{
    const bool host = GetWay() == CVST3EditRoute::EWay::Host;
    const int bit = host ? kHostGesture : kBlockGesture;
    const int before = mCapturing.fetch_and(~bit, std::memory_order_acq_rel);
    if ((before & bit) == 0)
        return;
    if (host)
        CloseHostGesture();
    if ((before & ~bit) == 0)
        NotifyCapture(false);
}

} // namespace VelmorExt::VST3Plugin
