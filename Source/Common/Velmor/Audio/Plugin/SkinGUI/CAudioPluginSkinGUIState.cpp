// The editor's own state inside the plug-in state: the "GUI" object.
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "Velmor/Audio/Plugin/SkinGUI/GUIStatePaths.h"
#include "Velmor/Containers/INamedAttributes.h"
#include "Velmor/DataModel/IDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{

bool IsPresetStream(const void* context)
{
    // The cast is unchecked, so the stream context must be null or a named-attributes object; null
    // counts as not a preset.
    const auto* attributes = static_cast<const Containers::IConstNamedAttributes*>(context);
    return attributes != nullptr && Core::AreStringsEqual(attributes->GetValue("ApplicativeContext"), "Preset");
}

/** Reads the skin widget's saved form into a model state without applying it. */
class CStateDeSerializer final : public Serialization::IDeSerialize
{
public:
    CStateDeSerializer(AppEngine::CGUISkinWidget& widget, AppEngine::CModelState& state)
        : mWidget(widget), mState(state)
    {
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        return mWidget.ReadState(stream, mState);
    }

private:
    AppEngine::CGUISkinWidget& mWidget;
    AppEngine::CModelState& mState;
};

} // namespace

bool CAudioPluginSkinGUI::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // WriteState takes the same lock again, which works only because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    WriteState(stream);
    return true;
}

void CAudioPluginSkinGUI::WriteState(Serialization::IWriteDataStream& stream) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    (void)stream.WriteInt("version", 1);
    (void)stream.WriteBool("useDefault", mUseGlobalSkin);
    if (!mUseGlobalSkin)
    {
        // Stored in a form tied to the two data folders; ReadGUIValues turns it back with the same
        // folders.
        const std::string portable =
            MakePortableSkinPath(mSkinFilePath.GetString(), mConnections.GetDataPath(), mDataFolder.GetString());
        (void)stream.WriteString("skinFile", portable.c_str());
    }
    // Presets carry no zoom, and ReadGUIValues makes the same test, so loading a preset leaves the
    // current zoom alone.
    if (!IsPresetStream(stream.GetContext()))
        (void)stream.WriteDouble("skinZoom", mSkinZoom);
    (void)stream.WriteBool("changedSincePresetLoaded", mChangedSincePresetLoaded);
    (void)stream.WriteObject("skin", *mSkinWidget);
}

// Takes the editor's settings into the members and returns whether the skin must be reloaded,
// which is left to the caller. The caller holds mLock. An entry absent from the stream leaves its
// member as it was.
bool CAudioPluginSkinGUI::ReadGUIValues(const Serialization::IReadDataStream& stream)
{
    const std::string oldPath = mSkinFilePath.GetString();
    const double oldZoom = mSkinZoom;
    const bool oldUseGlobal = mUseGlobalSkin;

    int version = 0;
    if (!stream.ReadInt("version", version))
        version = 0;
    bool useGlobal = mUseGlobalSkin;
    const bool hasUseDefault = stream.ReadBool("useDefault", useGlobal);
    if (hasUseDefault)
        mUseGlobalSkin = useGlobal;
    // The path matters only while the editor uses a skin of its own. A stream without "useDefault"
    // is asked for it only when the mode flag is set.
    if ((hasUseDefault || stream.GetModeFlag()) && !mUseGlobalSkin)
    {
        char* stored = nullptr;
        if (stream.ReadString("skinFile", stored))
        {
            // ReadString hands over a new[] array, which is freed at the end of this block.
            std::unique_ptr<char[]> owned(stored);
            mSkinFilePath = ResolvePortableSkinPath(owned.get(), mConnections.GetDataPath(),
                                                    mDataFolder.GetString())
                                .c_str();
        }
    }
    if (!IsPresetStream(stream.GetContext()))
    {
        double zoom = mSkinZoom;
        // A zoom from outside stays within what "gui.zoom" offers; NaN is the unscaled skin.
        if (stream.ReadDouble("skinZoom", zoom))
            mSkinZoom = ClampSkinZoom(zoom);
    }
    // Comes before the comparison at the end, so that a path or zoom changed here counts towards
    // the reload.
    if (mUseGlobalSkin && mConnections.GetDefaultSettings() != nullptr)
        FollowGlobalSkin();
    // A stream without a version counts as version 0, and its mark is then read only when the mode
    // flag is set.
    if (version > 0 || stream.GetModeFlag())
    {
        bool changed = mChangedSincePresetLoaded;
        if (stream.ReadBool("changedSincePresetLoaded", changed))
            SetChangedSincePresetLoaded(changed);
    }
    // Without a view there is nothing to reload now; the values read above stay in the members.
    if (!mSkinWidget->HasView())
        return false;
    return mUseGlobalSkin != oldUseGlobal || oldPath != mSkinFilePath.GetString() || mSkinZoom != oldZoom;
}

void CAudioPluginSkinGUI::ReadState(const Serialization::IReadDataStream& stream)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // The skin is replaced before its values are read, so that they reach the new skin and not the
    // one being dropped.
    if (ReadGUIValues(stream))
        (void)ChooseAndLoadSkin();
    (void)stream.ReadObject("skin", *mSkinWidget);
}

bool CAudioPluginSkinGUI::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mSkinWidget->HasView() || IsGUIThread())
    {
        ReadState(stream);
        return true;
    }
    // With a view open, another thread must not change the widget. It reads into a temporary state
    // that the work queue applies later, so the true returned below means read, not yet shown.
    auto temp = std::make_shared<CTempState>();
    temp->state.SetCustomPropertyInitFactory(
        dynamic_cast<DataModel::Objects::ICustomPropertyInitFactory*>(mConnections.GetPersistencyPolicy()));
    // The settings themselves change at once, under the lock; only the skin load they call for
    // waits for the queue.
    temp->reload = ReadGUIValues(stream);
    CStateDeSerializer reader(*mSkinWidget, temp->state);
    (void)stream.ReadObject("skin", reader);

    /** Applies one state read on another thread; dropped unrun with the editor's queue. */
    class CApply final : public Core::ICommand
    {
    public:
        CApply(CAudioPluginSkinGUI& gui, std::shared_ptr<CTempState> temp) : mGUI(gui), mTemp(std::move(temp)) {}
        void Execute() override { mGUI.ApplyTempState(*mTemp); }

    private:
        CAudioPluginSkinGUI& mGUI;
        std::shared_ptr<CTempState> mTemp;
    };
    auto* apply = new CApply(*this, std::move(temp));
    // Post takes the command over only when it succeeds, so a refused one is still ours to delete.
    if (!mWorkQueue.Post(apply, true))
        delete apply; // the editor is going: nothing to apply to
    return true;
}

void CAudioPluginSkinGUI::ApplyTempState(CTempState& temp)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // The view may have closed since the command was posted, so it is checked again. The skin
    // loads first because the state is restored into it; without a view the state is still
    // restored.
    if (mSkinWidget->HasView() && temp.reload)
        (void)ChooseAndLoadSkin();
    mSkinWidget->RestoreState(temp.state);
}

} // namespace Velmor::Audio::Plugin
