#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Model/IAudioPluginModel.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Ownership/TSingletonInstance.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CMTEventProvider.h"
#include "Velmor/System/Threads/CMessageLoopThread.h"

#include <atomic>

namespace Velmor::AppEngine
{
class CSkinModel;
}

namespace Velmor::Audio::Plugin
{

class IPluginModelLoader;

/** The plug-in's application models: its own (the package's "model.model", one per instance),
    the shared one and the global one (shared by every instance of the process naming the same
    file; the global model's state is kept in a file of the preferences folder). Every load,
    release, enable and state read or write runs on one loader thread shared by the process, and
    the caller waits. A model whose load logs an error is dropped; the plug-in then runs without.
    Its events are raised on the thread where a model notifies. [main thread] */
class CAudioPluginModel final : public virtual IAudioPluginModel
{
public:
    using CLoaderThread = Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection>;

    explicit CAudioPluginModel(RegisterPluginModelObjects registration = nullptr);
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
    /** Releases the models and gives the loader thread back. */
    ~CAudioPluginModel() override;

    /** True without a model. */
    bool IsEnabled() const override;
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    void SetEnabled(bool enabled) override;

    AppEngine::ISkinModel* GetModel() override;
    const AppEngine::ISkinModel* GetModel() const override;
    AppEngine::ISkinModel* GetSharedModel() override { return mSharedModel.load(); }
    const AppEngine::ISkinModel* GetSharedModel() const override { return mSharedModel.load(); }
    AppEngine::ISkinModel* GetGlobalModel() override { return mGlobalModel.load(); }
    const AppEngine::ISkinModel* GetGlobalModel() const override { return mGlobalModel.load(); }
    Core::IEventProvider& GetStateChangedEvent() override { return mStateChanged; }
    Core::IEventProvider& GetTrackedStateChangedEvent() override { return mTrackedStateChanged; }

    /** One object named after the plug-in model ("model" when it has no name) holding the
        model's record; nothing, and true, without a model. Answers the write's result. */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A missing or unreadable entry returns the model's persistent objects to their defaults,
        unless the stream is partial. Always true. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** From the connected record's package paths; "" before a connection. */
    void GetModelFilePath(Core::CCharString& path) const override;
    void GetSharedModelFilePath(Core::CCharString& path) const override;
    void GetGlobalModelFilePath(Core::CCharString& path) const override;

    /** A record: keeps a copy, loads the global and shared models when still missing and
        (re)loads the plug-in model. Null: releases all three. A missing file is skipped. */
    void SetConnections(const IPluginGUIConnections* connections);

    /** The model language's entry points; null goes back to the default loader. Set it before
        connecting. The loader is borrowed. */
    void SetLoader(IPluginModelLoader* loader) noexcept;

    /** The loader thread this holder uses, null before its first job. */
    System::CMessageLoopThread* GetLoaderThread() const { return mLoaderThread.Get(); }
    /** How many holders of the process use the loader thread. */
    static int GetLoaderThreadUseCount() { return CLoaderThread::GetUseCount(); }
    /** How many holders use the shared or global model of that file (0 when none is loaded). */
    static int GetSharedModelUseCount(const char* path);

private:
    System::CMessageLoopThread& AcquireLoaderThread() const;
    /** Runs f on the loader thread and waits; false when the loop refused it. */
    template <class F>
    bool RunOnLoader(F&& function) const;

    // The loader's jobs. [loader thread]
    void LoadPluginModel(const char* path);
    AppEngine::ISkinModel* LoadSharedFile(const char* path, bool global);
    void ReleasePluginModel();
    void ReleaseSharedFile(std::atomic<AppEngine::ISkinModel*>& model, Core::CCharString& path);
    void ReleaseAll();
    IPluginModelLoader& Loader() const;
    void OnStateChanged() { mStateChanged.Notify(); }
    void OnTrackedStateChanged() { mTrackedStateChanged.Notify(); }
    void OnEnabledChanged() { mEnabledChanged.Notify(); }

    // Set on the loader thread while the caller waits; read from any thread.
    std::atomic<AppEngine::CSkinModel*> mModel{nullptr};
    std::atomic<AppEngine::ISkinModel*> mSharedModel{nullptr};
    std::atomic<AppEngine::ISkinModel*> mGlobalModel{nullptr};
    CGUIConnections mConnections;
    bool mConnected = false;
    mutable CLoaderThread mLoaderThread;
    Core::CCharString mModelPath;
    Core::CCharString mSharedPath;
    Core::CCharString mGlobalPath;
    System::CMTEventProvider mStateChanged;
    System::CMTEventProvider mTrackedStateChanged;
    System::CMTEventProvider mEnabledChanged;
    Core::TCommand<CAudioPluginModel> mStateChangedForward{this, &CAudioPluginModel::OnStateChanged};
    Core::TCommand<CAudioPluginModel> mTrackedForward{this, &CAudioPluginModel::OnTrackedStateChanged};
    Core::TCommand<CAudioPluginModel> mEnabledForward{this, &CAudioPluginModel::OnEnabledChanged};
    RegisterPluginModelObjects mRegistration;
    std::atomic<IPluginModelLoader*> mLoader{nullptr};
};

} // namespace Velmor::Audio::Plugin
