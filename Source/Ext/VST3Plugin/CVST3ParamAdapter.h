#pragma once

#include "Platform/VST3/VST3Types.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/System/Sync/CChangeBits.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Velmor::Audio::Plugin
{
class CMIDICCSetting;
class IMIDICCSetting;
}

namespace Velmor::Platform::VST3
{
class IComponentHandler;
class IParameterChanges;
}

namespace VelmorExt::VST3Plugin
{

/** A host's normalized value as every conversion takes it: limited to 0 ... 1, a NaN giving
    current. Hosts and fuzzers send anything; this is the one place that decides what of it
    counts. */
constexpr double LimitNormalized(double normalized, double current) noexcept
{
    return normalized != normalized ? current : (normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized));
}

/** Where the framework's edits of the input adapters go, chosen by the calling thread. On the
    thread that runs the current block they become points of the block's output parameter
    changes, which the host hands on to the controller; on the thread that gave the host's
    handler (the host's main thread, also the GUI's) they go to the handler; from any other
    thread (the internals' loop, a preset load) they wait for the next block. So the host's
    handler is never called from the audio thread or the loop, and the audio thread allocates
    nothing for an edit. */
class CVST3EditRoute final
{
public:
    enum class EWay
    {
        Block,
        Host,
        Deferred
    };

    EWay GetWay() const noexcept;
    /** The calling thread is the one the handler may be called from. [main thread] */
    void SetHostThread() noexcept { mHostThread.store(std::this_thread::get_id(), std::memory_order_release); }
    /** The calling thread runs a block whose output changes take the edits, at offset 0 until
        SetBlockOffset. [audio thread] */
    void BeginBlock(Velmor::Platform::VST3::IParameterChanges* outputs) noexcept;
    void SetBlockOffset(Velmor::Platform::VST3::int32 offset) noexcept { mOffset = offset; }
    void EndBlock() noexcept;
    /** False when the block has no output changes or they took no more. [audio thread] */
    bool AddBlockPoint(Velmor::Platform::VST3::ParamID id, double normalized) noexcept;
    /** Some adapter holds an edit for a later block. [any thread] */
    void MarkPending() noexcept { mAnyPending.Set(); }
    /** Whether one was marked since the last call; saves a block the walk over every adapter. */
    bool TakePending() noexcept { return mAnyPending.Take() != 0; }
    /** Adapters firstIdentifier ... firstIdentifier + count - 1 get a store mark each
        (NoteValueStore). [main thread, before the adapters are shared] */
    void SetMarkedRange(Velmor::Platform::VST3::ParamID firstIdentifier, int count);
    /** Raised after every store of an adapter's value, the adapter's mark set first. [any thread] */
    void NoteValueStore(Velmor::Platform::VST3::ParamID id) noexcept
    {
        const std::size_t index = static_cast<std::size_t>(id - mFirstMarked);
        if (index < mMarkedCount)
            mMarks[index / 64].stored.fetch_or(std::uint64_t(1) << (index % 64), std::memory_order_release);
        mValueStores.fetch_add(1, std::memory_order_release);
    }
    /** The stores of a block's host points (NotePointStore) are marked and counted together, at
        EndPoints, not with a locked operation each; held: the adapters' notice hold holds the
        calling thread until EndPoints, so the points' notices need not ask it each.
        [the thread that runs the blocks] */
    void BeginPoints(bool held = false) noexcept
    {
        mTakingPoints = true;
        mPointsHeld = held;
    }
    void EndPoints() noexcept;
    /** Whether the points' stores are being gathered; read only where BeginPoints was called. */
    bool IsTakingPoints() const noexcept { return mTakingPoints; }
    /** Whether they are, with their notices held (BeginPoints). */
    bool ArePointsHeld() const noexcept { return mTakingPoints && mPointsHeld; }
    /** NoteValueStore for a store between BeginPoints and EndPoints, on their thread. */
    void NotePointStore(Velmor::Platform::VST3::ParamID id) noexcept
    {
        const std::size_t index = static_cast<std::size_t>(id - mFirstMarked);
        if (index < mMarkedCount)
            mMarks[index / 64].points |= std::uint64_t(1) << (index % 64);
        ++mPointStores;
    }
    std::uint64_t GetValueStores() const noexcept { return mValueStores.load(std::memory_order_acquire); }
    int GetStoreMarkWords() const noexcept { return static_cast<int>(mMarks.size()); }
    /** The marks of adapters firstIdentifier + 64 * word ... set since the word's last take;
        cleared. The load first spares a quiet word the locked exchange. [one reader] */
    std::uint64_t TakeStoreMarks(int word) noexcept
    {
        std::atomic<std::uint64_t>& marks = mMarks[static_cast<std::size_t>(word)].stored;
        return marks.load(std::memory_order_relaxed) != 0 ? marks.exchange(0, std::memory_order_acquire) : 0;
    }

private:
    std::atomic<std::thread::id> mBlockThread{};
    std::atomic<std::thread::id> mHostThread{};
    Velmor::Platform::VST3::IParameterChanges* mOutputs = nullptr;
    Velmor::Platform::VST3::int32 mOffset = 0;
    Velmor::System::CChangeBits mAnyPending;
    std::atomic<std::uint64_t> mValueStores{0};
    Velmor::Platform::VST3::ParamID mFirstMarked = 0;
    std::size_t mMarkedCount = 0;
    struct SMarkWord
    {
        std::atomic<std::uint64_t> stored{0};
        // The points' stores until EndPoints: the blocks' thread's own.
        std::uint64_t points = 0;
    };
    std::vector<SMarkWord> mMarks;
    bool mTakingPoints = false; // the blocks' thread's own, as the next
    bool mPointsHeld = false;
    std::uint64_t mPointStores = 0;
};

/** Holds back the notices (value changes, gesture begins and ends) the adapters raise on the
    thread that runs a block: each adapter keeps them in one atomic word, and the loop, or the
    adapter's next notice on another thread, delivers them. So the audio thread takes no
    provider's lock and runs no listener, whoever listens. Shared by a controller's adapters. */
class CVST3NoticeHold final
{
public:
    /** Notices raised on the calling thread are held until End. [audio thread, around a block] */
    void Begin() noexcept { mThread.store(std::this_thread::get_id(), std::memory_order_release); }
    /** The mark of the held notices is set here, once, after all of them: not a locked operation
        on one shared word for each adapter the block changes. */
    void End() noexcept
    {
        if (mMarked)
        {
            mMarked = false;
            mAnyHeld.Set();
        }
        mThread.store(std::thread::id(), std::memory_order_release);
    }
    bool IsHolding() const noexcept { return std::this_thread::get_id() == mThread.load(std::memory_order_acquire); }
    /** Some adapter holds a notice. [the holding thread, between Begin and End] */
    void MarkHeld() noexcept { mMarked = true; }
    /** Whether one was marked since the last call; saves the loop the walk over every adapter. */
    bool TakeHeld() noexcept { return mAnyHeld.Take() != 0; }

private:
    std::atomic<std::thread::id> mThread{};
    Velmor::System::CChangeBits mAnyHeld;
    bool mMarked = false; // the holding thread's own
};

/** One host parameter as the framework's writable parameter object. It keeps the plain value
    and the parameter's description, its own copy (Init) or one it borrows (InitBorrowed) until
    KeepDescription copies it, and converts to and from the host's normalized values through the
    parameter's MIDI CC setting (curve and sub-range) and the description's position mapper;
    without a setting, over the description's whole range.
    Framework edits (SetValue inside BeginCapture ... EndCapture) take the way of their thread
    (CVST3EditRoute; without a route, the handler's): to the host's component handler as
    beginEdit, performEdit and endEdit, every performEdit inside a beginEdit ... endEdit of the
    same handler and each endEdit to the handler that had the beginEdit; or as the block's
    output changes, without gestures, which those changes cannot carry. A gesture of each way is
    counted apart, so a learned controller's gesture on the audio thread neither opens nor
    closes one that the GUI holds with the host; the capture events follow their union. Host
    values (SetNormalizedValue) and output values (SetPlainValue) go nowhere. The controller's
    own value for the host (SetHostValue, from setParamNormalized) is kept apart from the value
    the processing reads, which only the blocks' changes and the plug-in itself set. The value is
    one atomic double; the capture bits change atomically, so a gesture begins and ends once even
    when threads race. Notices raised while a hold holds the calling thread wait for
    DeliverHeldNotices (CVST3NoticeHold); the listeners then hear them in the order raised, a
    gesture's begin before the values and its end after them, the values as one change. The
    handler, the setting, the route and the hold are borrowed. Built once by its
    collection, which sets it up with Init or InitBorrowed before sharing it. */
class CVST3ParamAdapter final
    : public virtual Velmor::DataModel::TICaptureObject<double, Velmor::DataModel::Objects::IConstParamInfo>
{
public:
    using IConstParamInfo = Velmor::DataModel::Objects::IConstParamInfo;
    using ParamID = Velmor::Platform::VST3::ParamID;

    CVST3ParamAdapter() = default;
    ~CVST3ParamAdapter() override;
    CVST3ParamAdapter(const CVST3ParamAdapter&) = delete;
    CVST3ParamAdapter& operator=(const CVST3ParamAdapter&) = delete;

    /** Copies the description and takes its default as the value. [main thread, before use] */
    void Init(ParamID identifier, const IConstParamInfo& info, const Velmor::Audio::Plugin::IMIDICCSetting* setting,
              CVST3EditRoute* route = nullptr, CVST3NoticeHold* hold = nullptr);
    /** Init without the copy: every instance of a plug-in describes its parameters alike, and the
        description, which must not change, is read where its owner keeps it until
        KeepDescription. [main thread, before use] */
    void InitBorrowed(ParamID identifier, const IConstParamInfo& info,
                      const Velmor::Audio::Plugin::IMIDICCSetting* setting, CVST3EditRoute* route = nullptr,
                      CVST3NoticeHold* hold = nullptr);
    /** A borrowed description is copied and the copy read from now on: for an adapter that
        outlives the description's owner. Readers on other threads see the one or the other,
        both alike. [main thread, while the owner still keeps it] */
    void KeepDescription();
    bool OwnsDescription() const noexcept { return mOwnInfo != nullptr; }
    void SetComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) noexcept;
    /** Sends the endEdit of a gesture open with the host now, before its handler goes; the
        gesture itself stays open for the framework. [main thread] */
    void CloseHostGesture() noexcept;

    /** Forgets the CC setting: conversions then use the description's range. For a controller
        that outlives the component that owned the settings. [main thread] */
    void DetachSetting() noexcept
    {
        mSetting.store(nullptr, std::memory_order_release);
        NoteKeyChange();
    }

    Velmor::Core::IEventProvider* GetValueChangedEventProvider() override { return &Events().valueChanged; }
    /** Sequentially consistent, as a listener of held notices reads it (NotifyValueChanged). */
    double GetValue() const override { return mValue.load(std::memory_order_seq_cst); }
    const IConstParamInfo& GetInfo() const override { return Info(); }
    const Velmor::DataModel::IConstObjectInfo& GetObjectInfo() const override { return Info(); }
    /** A framework edit, limited to the range like a host value (LimitToParamRange, a NaN
        keeping the value): stored, sent to the host as performEdit, notified when it changed. */
    void SetValue(double plain) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCapturing() const override { return mCapturing.load(std::memory_order_acquire) != 0; }
    Velmor::Core::IEventProvider* GetBeginCaptureEventProvider() override { return &Events().beginCapture; }
    Velmor::Core::IEventProvider* GetEndCaptureEventProvider() override { return &Events().endCapture; }

    ParamID GetIdentifier() const noexcept { return mIdentifier; }
    double ToNormalized(double plain) const noexcept;
    /** normalized is limited first (LimitNormalized, a NaN giving the current value). */
    double ToPlain(double normalized) const noexcept;
    double GetNormalizedValue() const noexcept { return ToNormalized(GetValue()); }
    /** The host's reset value: the description's own default, normalized. */
    double GetDefaultNormalizedValue() const noexcept { return ToNormalized(Info().GetDefaultValue()); }
    /** A host value from a block: nothing when it is not a number; limited to 0 ... 1; the plain
        value stored and notified when it changes. It is the host's newest word: a framework edit
        still waiting to go out is dropped, and the controller's value follows. Nothing goes back
        to the host. */
    void SetNormalizedValue(double normalized);
    /** SetNormalizedValue for the points of the blocks. A point equal to the adapter's last one,
        again, with the value and the setting's curve and sub-range as they were, would convert
        to what it did then and store nothing new: only the rest of its work is done. [the thread
        that runs the blocks, one block at a time] */
    void SetBlockValue(double normalized);
    /** The controller's value for the host (setParamNormalized): stored apart, limited to 0 ... 1
        (a NaN keeps it); the processing never reads it. */
    void SetHostValue(double normalized) noexcept;
    /** What the controller answers the host (getParamNormalized): its own value until the
        processing side changes the adapter, then the adapter's. */
    double GetHostValue() const noexcept;
    /** What a saved state holds: the host's newest word when a block has not brought it yet
        (a host may set a value and save before its next block), else the value. */
    double GetStateValue() const noexcept;
    /** An output value: stored, notified when it changed, nothing sent. */
    void SetPlainValue(double plain);
    /** Tells the listeners what was held back for them (CVST3NoticeHold). [any thread but the
        holding one] */
    void DeliverHeldNotices();
    /** True once for an edit that is still to go out with a block. */
    bool TakePendingOutput() noexcept { return mPendingOutput.Take() != 0; }
    void MarkPendingOutput() noexcept
    {
        // The adapter's own mark first: a block that takes the route's mark then finds it.
        mPendingOutput.Set();
        if (mRoute != nullptr)
            mRoute->MarkPending();
    }

private:
    static constexpr int kHostGesture = 1;
    static constexpr int kBlockGesture = 2;

    const IConstParamInfo& Info() const noexcept { return *mInfo.load(std::memory_order_acquire); }
    void Setup(ParamID identifier, const IConstParamInfo& info, const Velmor::Audio::Plugin::IMIDICCSetting* setting,
               CVST3EditRoute* route, CVST3NoticeHold* hold);

    CVST3EditRoute::EWay GetWay() const noexcept
    {
        return mRoute != nullptr ? mRoute->GetWay() : CVST3EditRoute::EWay::Host;
    }
    void Store(double plain, bool point = false);
    /** SetNormalizedValue's work on a number: the value it leaves, kept or stored. */
    double TakeNormalized(double normalized);

    /** Everything besides the value that the conversions read: the description (borrowed or
        own, never changed, but swapped by KeepDescription), the setting and what of it counts. */
    struct SConversionKey
    {
        const IConstParamInfo* info = nullptr;
        const Velmor::Audio::Plugin::IMIDICCSetting* setting = nullptr;
        int curve = 0;
        double min = 0.0;
        double max = 0.0;
        bool operator==(const SConversionKey&) const = default;
    };
    SConversionKey GetConversionKey() const noexcept;
    /** Whether the conversion key now is mBlockKey, read field by field; for SetBlockValue
        through a setting of a class of its own. */
    bool IsBlockKey() const noexcept;
    /** Raised after every change of the description or the setting the adapter reads (set up,
        KeepDescription, DetachSetting), once the pointer is stored: release, so a point that
        acquires the count reads the pointers at least as new. */
    void NoteKeyChange() noexcept { mKeyChanges.fetch_add(1, std::memory_order_release); }
    /** The block points' key made again, stamped with the counts read before it. */
    void MakePointKey(std::uint32_t keyChanges, std::uint64_t settingChanges) noexcept;
    /** TakeNormalized through the conversions given (null: no setting, the whole range); point:
        for SetBlockValue (ExchangeValue). */
    double TakeNormalizedWith(double normalized, const Velmor::DataModel::Objects::CSettingConversions* conversions,
                              bool point = false);
    void ForgetHostValue() noexcept { mHostValue.store(kNoHostValue, std::memory_order_release); }
    /** A host value overrules an edit still to go out. The locked clear only when one is: an
        edit marked after the look is one marked after the clear, as it could have been anyway. */
    void DropPendingOutput() noexcept
    {
        if (mPendingOutput.IsSet())
            mPendingOutput.Clear();
    }
    /** Every store of the value: the old one back, the route's store count raised; for a block
        point while the route gathers the points' stores, with the others at their end. The
        exchange is sequentially consistent for NotifyValueChanged's look at the held notices. */
    double ExchangeValue(double plain, bool point = false) noexcept
    {
        const double old = mValue.exchange(plain, std::memory_order_seq_cst);
        if (mRoute != nullptr)
        {
            if (point && mRoute->IsTakingPoints())
                mRoute->NotePointStore(mIdentifier);
            else
                mRoute->NoteValueStore(mIdentifier);
        }
        return old;
    }

    /** The held notices in one word: a value change, whether the first held gesture change is
        an end, and the number of gesture changes above (begins and ends alternate). */
    static constexpr std::uint32_t kHeldValue = 1;
    static constexpr std::uint32_t kHeldFirstIsEnd = 2;
    static constexpr std::uint32_t kHeldGestureUnit = 4;
    bool IsHeld() const noexcept { return mHold != nullptr && mHold->IsHolding(); }
    void NotifyValueChanged();
    /** The held value notice marked, on the thread the hold holds (IsHeld). */
    void HoldValueNotice() noexcept;
    void NotifyCapture(bool begin);

    /** Most adapters are never listened to (a host without the editor open attaches nothing):
        their providers are made when one is first asked for, on whatever thread attaches. */
    struct SEvents
    {
        Velmor::System::CMTEventProvider valueChanged;
        Velmor::System::CMTEventProvider beginCapture;
        Velmor::System::CMTEventProvider endCapture;
    };
    /** Made once, never on the audio thread: two threads asking first both make them, one keeps
        its own. */
    SEvents& Events();
    /** Notifies the provider of the member given, when the providers were made. */
    void Notify(Velmor::System::CMTEventProvider SEvents::*provider);

    static constexpr double kNoHostValue = -1.0;

    // What a block's points leave alone first; then, each group on a line of its own, the fields
    // a point reads or writes: the adapters of a block are many and touched once each, so every
    // line a point touches is one more miss.
    std::atomic<Velmor::Platform::VST3::IComponentHandler*> mHandler{nullptr};
    // The handler that was sent the open gesture's beginEdit, null when none was.
    std::atomic<Velmor::Platform::VST3::IComponentHandler*> mEditHandler{nullptr};
    std::unique_ptr<Velmor::DataModel::Objects::CParamInfo> mOwnInfo;
    std::atomic<SEvents*> mEvents{nullptr};
    std::atomic<int> mCapturing{0}; // kHostGesture | kBlockGesture
    // The setting given at setup once more, when its class is the framework's own, whose
    // fields change only through the class's own members (CMIDICCSetting::GetConversionChanges
    // counts them), else null.
    const Velmor::Audio::Plugin::IMIDICCSetting* mSettingGiven = nullptr;
    const Velmor::Audio::Plugin::CMIDICCSetting* mSettingFields = nullptr;

    // The conversions' key: what they read and the key the block's points were converted for.
    alignas(64) std::atomic<const IConstParamInfo*> mInfo{nullptr}; // mOwnInfo's or a borrowed one
    std::atomic<const Velmor::Audio::Plugin::IMIDICCSetting*> mSetting{nullptr};
    SConversionKey mBlockKey;

    // The value, its stores and notices, and the last block point with the value it left (both
    // touched only by SetBlockValue).
    alignas(64) std::atomic<double> mValue{0.0};
    std::atomic<double> mHostValue{kNoHostValue}; // normalized, or kNoHostValue
    CVST3EditRoute* mRoute = nullptr;
    CVST3NoticeHold* mHold = nullptr;
    double mLastPoint = kNoHostValue;
    double mLastPointValue = 0.0;
    ParamID mIdentifier = 0;
    std::atomic<std::uint32_t> mHeld{0};
    Velmor::System::CChangeBits mPendingOutput;
    std::atomic<std::uint32_t> mKeyChanges{0};

    // How a point knows mBlockKey still holds: by the counts it was made at (the description's
    // and setting's pointers counted by mKeyChanges, the setting's fields by the framework's
    // count, so a moving point reads neither), or, for a setting of another class, by comparing
    // the fields; None until made, or when a setting changed while it was read.
    enum class EPointKey : unsigned char
    {
        None,
        Counted,
        Compared
    };
    alignas(64) std::uint64_t mPointSettingChanges = 0;
    std::uint32_t mPointKeyChanges = 0;
    EPointKey mPointKey = EPointKey::None;
    bool mPointConverts = false; // mBlockKey has a setting, and mBlockConversions were made of it
    // With the counts above on two lines: a moving point touches them and the value's line only.
    Velmor::DataModel::Objects::CSettingConversions mBlockConversions;
};

} // namespace VelmorExt::VST3Plugin
