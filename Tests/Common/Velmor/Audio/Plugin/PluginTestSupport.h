/*
 * Supplies what several plug-in tests share: an event counter, a list seen through an interface, a
 * custom property value that records how it is treated, a model loader that needs no model files,
 * and a call onto a loop's thread. CRateValue registers itself with the objects factory during
 * static initialization, and CRateInfo offers one as its default. CHandModelLoader puts one
 * parameter into a model per successful load and remembers it. Its pointers and lists have no
 * lock, so a test reaches them on the loader's thread, for which RunOn is suited.
 */
#pragma once

#include "Support/PluginRig.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/Audio/DSP/Setup/ISampleRate.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Model/IPluginModelLoader.h"
#include "Velmor/Audio/Plugin/Model/IPreferencesConnect.h"
#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/CMessageLoop.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Velmor::Audio::Plugin::Testing
{

/** Counts the notifications of one event while it lives. */
class CEventCounter final : public Core::ICommand
{
public:
    // The event gets this object's address and is used again in the destructor, so it must outlive
    // the counter.
    explicit CEventCounter(Core::IEventProvider& event) : mEvent(event) { mEvent.AddListener(this); }
    // For getters that return a pointer, which is dereferenced at once and so must not be null.
    explicit CEventCounter(Core::IEventProvider* event) : CEventCounter(*event) {}
    ~CEventCounter() override { mEvent.PurgeListener(this); }
    // The event may be raised on another thread. Relaxed order keeps the count exact but orders no
    // other data, so a test that also reads other results needs its own synchronization.
    void Execute() override { count.fetch_add(1, std::memory_order_relaxed); }
    int Get() const { return count.load(std::memory_order_relaxed); }

    std::atomic<int> count{0};

private:
    Core::IEventProvider& mEvent;
};

/** A list of objects of class C seen as a read-only vector of interface I. */
template <class C, class I>
class TObjectList final : public Containers::IConstVector<I>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const I& GetItem(int index) const override { return items[index]; }

    // A deque adds at the end without moving what it holds, so references from GetItem stay valid
    // and C needn't be movable.
    std::deque<C> items;
};

using CTestPaths = Velmor::Testing::CPackageFolders;
using CTestConfig = Velmor::Testing::CStaticSettings;
using CAdapters = Velmor::Testing::CHostAdapters;

/** A custom property value that follows a sample rate and a processing context, with one stored
    number, "level". Counts the preferences disconnections its copies see. */
class CRateValue final : public DataModel::Objects::IDynamicPropertyValue,
                         public DSP::ISampleRate,
                         public DSP::IAudioInit,
                         public IPreferencesConnect
{
public:
    static constexpr const char* ClassId = "{6B1F2C3A-0D44-4E5B-9A61-7C2E8B5D4F10}";

    CRateValue() = default;
    explicit CRateValue(double level, double rate = 0.0) : level(level), rate(rate) {}
    // A copy also takes over maxBlockSize and connects, so a clone starts from its source's count
    // and not from 0.
    CRateValue(const CRateValue&) = default;
    // The default thread id belongs to no running thread, so nothing is counted while watching is
    // off.
    ~CRateValue() override
    {
        if (std::this_thread::get_id() == Watched().load())
            DestroyedOnWatched().fetch_add(1);
    }

    /** How many values were destroyed on the thread since it became the watched one (the
        default id stops watching). */
    static int DestroyedOn(std::thread::id thread)
    {
        // The exchange shows whether the thread is new. The first call for a thread sets the count
        // to 0 and returns it; a later call with the same thread returns what has gathered since.
        // So call it once before the action under test and once after.
        if (Watched().exchange(thread) != thread)
            DestroyedOnWatched().store(0);
        return DestroyedOnWatched().load();
    }

    // Casts to the interface before the result becomes a void pointer, because the base classes
    // lie at different addresses within the object and the caller casts straight back to the
    // interface it asked for. Other ids give null.
    void* QueryInterface(const char* id) override
    {
        if (Is(id, DSP::ISampleRate::InterfaceId))
            return static_cast<DSP::ISampleRate*>(this);
        if (Is(id, DSP::IAudioInit::InterfaceId))
            return static_cast<DSP::IAudioInit*>(this);
        if (Is(id, IPreferencesConnect::InterfaceId))
            return static_cast<IPreferencesConnect*>(this);
        return nullptr;
    }
    const void* QueryInterface(const char* id) const override
    {
        // The lookup changes nothing, so the const version can share it; the result is const again
        // on return.
        return const_cast<CRateValue*>(this)->QueryInterface(id);
    }
    // The caller owns the copy.
    IDynamicPropertyValue* Clone() const override { return new CRateValue(*this); }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // A value of another class makes the cast give null and counts as different. Block size
        // and connects are left out of the comparison.
        const auto* value = dynamic_cast<const CRateValue*>(&other);
        return value != nullptr && value->level == level && value->rate == rate;
    }
    const char* GetTypeId() const override { return ClassId; }
    // Writes the level alone, so reading it back leaves the rate, block size and connects of the
    // receiving object as they were.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble("level", level);
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        return stream.ReadDouble("level", level);
    }

    double GetSampleRate() const override { return rate; }
    void SetSampleRate(double value) override { rate = value; }
    void Init(const DSP::CAudioInitContext& context) override { maxBlockSize = context.maxBlockSize; }
    // Counted per object, whereas disconnections are counted for the whole class, so that they can
    // still be read after the copy that saw them is gone.
    void Connect(Runtime::INamedObjectsFactory*) override { ++connects; }
    void Disconnect() override { Disconnects().fetch_add(1); }

    // Nothing in this class resets the count, so tests should compare it before and after. The
    // local static is set up on first use.
    static std::atomic<int>& Disconnects()
    {
        static std::atomic<int> count{0};
        return count;
    }

    double level = 0.0;
    double rate = 0.0;
    // Stays at -1 until Init runs, which tells a missing call from a block size of 0.
    int maxBlockSize = -1;
    int connects = 0;

private:
    // The string_view makes this compare text and not addresses. Neither argument may be null.
    static bool Is(const char* a, const char* b) { return std::string_view(a) == b; }
    static std::atomic<std::thread::id>& Watched()
    {
        static std::atomic<std::thread::id> thread{};
        return thread;
    }
    static std::atomic<int>& DestroyedOnWatched()
    {
        static std::atomic<int> count{0};
        return count;
    }
};

// The registration runs as this variable's initializer. Being inline, the variable exists once per
// program, however many tests include the header.
inline const bool kRateValueRegistered =
    Runtime::RegisterClass<CRateValue, DataModel::Objects::IDynamicPropertyValue>();

/** The info of a CRateValue property, default level 0.5. */
class CRateInfo final : public DataModel::CObjectInfo, public virtual DataModel::Objects::IConstCustomPropertyInfo
{
public:
    CRateInfo() : CObjectInfo("Rate") {}
    const DataModel::Objects::IDynamicPropertyValue* GetDefaultValue() const override { return &mDefault; }

private:
    // GetDefaultValue returns this member's address, so the pointer is good only as long as the
    // info; use Clone for a value to keep.
    CRateValue mDefault{0.5};
};

/** Fills models by hand as the model language would: one persistent parameter each ("gain" in
    the plug-in model, "level" in the shared and global models, default 0.25). A path holding
    "broken" logs an error. Records the threads it ran on. */
class CHandModelLoader final : public IPluginModelLoader
{
public:
    bool LoadPluginModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections&,
                         CoreUtilities::CMemMessageLog& log, Core::ICommand*, Core::ICommand*, AppEngine::ISkinModel*,
                         AppEngine::ISkinModel*, RegisterPluginModelObjects) override
    {
        ++pluginModels;
        // Set before Fill, so the model has its name even when the load fails.
        model.SetName(modelName.c_str());
        return Fill(path, model, log, "gain", lastGain);
    }
    bool LoadModelFile(const char* path, AppEngine::ISkinModel& model, CoreUtilities::CMemMessageLog& log,
                       RegisterPluginModelObjects) override
    {
        ++modelFiles;
        return Fill(path, model, log, "level", lastLevel);
    }

    std::atomic<int> pluginModels{0};
    std::atomic<int> modelFiles{0};
    std::string modelName;
    // The parameters made last; reach them on the loader thread only.
    DataModel::Objects::CCaptureParam* lastGain = nullptr;
    DataModel::Objects::CCaptureParam* lastLevel = nullptr;
    // Has an entry for failed loads too, since Fill notes the thread before it looks at the path.
    std::vector<std::thread::id> threads;
    /** The parameter made for each file, last load first. */
    std::vector<std::pair<std::string, DataModel::Objects::CCaptureParam*>> made;

    // Searches from the newest entry, so after a reload of the same path it finds the latest
    // parameter and not one whose model may be gone. Gives null if no load of the path succeeded.
    DataModel::Objects::CCaptureParam* Made(const std::string& path) const
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (it->first == path)
                return it->second;
        return nullptr;
    }

private:
    bool Fill(const char* path, AppEngine::ISkinModel& model, CoreUtilities::CMemMessageLog& log, const char* id,
              DataModel::Objects::CCaptureParam*& last)
    {
        threads.push_back(std::this_thread::get_id());
        // Fails before a parameter is made, so last and made keep the results of earlier loads.
        if (std::string(path).find("broken") != std::string::npos)
        {
            log.Log(CoreUtilities::CMemMessageLog::Error, "syntax error", 0);
            return false;
        }
        using namespace DataModel::Objects;
        auto* param = new CCaptureParam;
        param->GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, id, "", "", nullptr, 0.0, 1.0, 0.25));
        param->SetValue(0.25);
        (void)model.AddParam(id, param, nullptr, true);
        (void)model.AddPersistentObject(id, nullptr, true);
        // The loader keeps a plain pointer and doesn't delete the parameter, so the pointer is
        // good only while the model keeps the object.
        last = param;
        made.emplace_back(path, param);
        return true;
    }
};

/** Runs a function on a loop's thread and waits. */
inline void RunOn(System::CMessageLoop& loop, const std::function<void()>& function)
{
    // The command lives on this stack frame and points to the caller's function, so Invoke must
    // have finished with it before it returns.
    struct CCall final : Core::ICommand
    {
        const std::function<void()>* function;
        void Execute() override { (*function)(); }
    } call;
    call.function = &function;
    (void)loop.Invoke(&call, false);
}

} // namespace Velmor::Audio::Plugin::Testing
