#include "Velmor/Audio/Plugin/CDeferredPluginGUI.h"

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cmath>
#include <memory>

namespace Velmor::Audio::Plugin
{

// Named, not anonymous: the kept state is the base of the class's own record.
namespace DeferredGUIState
{

// The skin GUI object's state (CAudioPluginSkinGUIState.cpp) as it writes it before its first
// opening, and as it is kept while no object exists: the same values in the same order, so that a
// state saved without an editor is the one the object would have saved.

bool IsPresetStream(const void* context)
{
    const auto* attributes = static_cast<const Containers::IConstNamedAttributes*>(context);
    return attributes != nullptr && Core::AreStringsEqual(attributes->GetValue("ApplicativeContext"), "Preset");
}

/** The skin's part: a version and the skin model's state. */
class CSkinPart final : public Serialization::ISerializable
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("version", version) && stream.WriteObject("state", state);
    }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        if (!stream.ReadInt("version", version))
            version = 2;
        if (!stream.ReadObject("state", state) && !stream.GetModeFlag())
            state.Clear();
        return true;
    }

    int version = 2;
    AppEngine::CModelState state;
};

/** The values of the GUI state; read from a stream over the kept ones. */
struct SKeptState
{
    bool useDefault = true;
    std::string skinFile;
    double skinZoom = 1.0;
    bool changedSincePresetLoaded = false;
    CSkinPart skin;

    void Write(Serialization::IWriteDataStream& stream) const
    {
        (void)stream.WriteInt("version", 1); // the GUI's
        (void)stream.WriteBool("useDefault", useDefault);
        if (!useDefault)
            (void)stream.WriteString("skinFile", skinFile.c_str());
        if (!IsPresetStream(stream.GetContext()))
            (void)stream.WriteDouble("skinZoom", skinZoom);
        (void)stream.WriteBool("changedSincePresetLoaded", changedSincePresetLoaded);
        (void)stream.WriteObject("skin", skin);
    }
    void Read(const Serialization::IReadDataStream& stream)
    {
        // As the GUI reads it: a state without a version (or with another type) is of version 0,
        // whose modified flag is not read.
        int read = 0;
        if (!stream.ReadInt("version", read))
            read = 0;
        (void)stream.ReadBool("useDefault", useDefault);
        char* stored = nullptr;
        if (stream.ReadString("skinFile", stored))
        {
            const std::unique_ptr<char[]> owned(stored);
            skinFile = owned.get();
        }
        double zoom = skinZoom;
        if (!IsPresetStream(stream.GetContext()) && stream.ReadDouble("skinZoom", zoom))
            skinZoom = zoom;
        if (read > 0 || stream.GetModeFlag())
            (void)stream.ReadBool("changedSincePresetLoaded", changedSincePresetLoaded);
        if (!stream.ReadObject("skin", skin) && !stream.GetModeFlag())
        {
            skin.version = 2;
            skin.state.Clear();
        }
    }
};

} // namespace DeferredGUIState

struct CDeferredPluginGUI::SKept : DeferredGUIState::SKeptState
{
};

CDeferredPluginGUI::CDeferredPluginGUI(CreatePluginGUIFunction create) : mCreate(create) {}

CDeferredPluginGUI::~CDeferredPluginGUI()
{
    Release();
}

IPluginGUI* CDeferredPluginGUI::GetRealGUI() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mGUI.get();
}

IPluginGUI* CDeferredPluginGUI::Realize()
{
    if (mGUI)
        return mGUI.get();
    if (!LoadEditorLibrary())
        return nullptr;
    const CreatePluginGUIFunction create = mCreate != nullptr ? mCreate : GetPluginGUIFactory();
    if (create == nullptr)
        return nullptr;
    mGUI.reset(create());
    if (!mGUI)
        return nullptr;
    for (int i = 0; i < mRestoreDepth; ++i)
        mGUI->BeginStateRestore();
    if (mConnected)
        mGUI->SetConnections(&mConnections);
    if (mZoom > 0)
        (void)mGUI->SetZoom(mZoom);
    if (mKept)
    {
        // Through a stream of the object's own, so that it reads what it would have written.
        Serialization::CMemDataObject state;
        mKept->Write(state);
        (void)mGUI->DeSerializeFrom(state);
        mKept.reset();
    }
    mSizeChanged.SetWrappedEventProvider(&mGUI->GetSizeChangedEventProvider());
    mStateChanged.SetWrappedEventProvider(&mGUI->GetStateChangedEventProvider());
    mOpacityChanged.SetWrappedEventProvider(&mGUI->GetWindowOpacityChangedEventProvider());
    return mGUI.get();
}

void CDeferredPluginGUI::Release()
{
    if (!mGUI)
        return;
    mSizeChanged.SetWrappedEventProvider(nullptr);
    mStateChanged.SetWrappedEventProvider(nullptr);
    mOpacityChanged.SetWrappedEventProvider(nullptr);
    for (int i = 0; i < mRestoreDepth; ++i)
        mGUI->EndStateRestore();
    if (mConnected)
        mGUI->SetConnections(nullptr);
    mGUI.reset();
}

bool CDeferredPluginGUI::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
        return mGUI->SerializeTo(stream);
    if (mKept)
        mKept->Write(stream);
    else
        SKept().Write(stream);
    return true;
}

bool CDeferredPluginGUI::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
        return mGUI->DeSerializeFrom(stream);
    // Kept until an editor opens: reading an empty stream resets, a partial one changes what it
    // holds.
    if (!mKept || !stream.GetModeFlag())
        mKept = std::make_unique<SKept>();
    mKept->Read(stream);
    return true;
}

void CDeferredPluginGUI::SetConnections(const IPluginGUIConnections* connections)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
        mGUI->SetConnections(connections);
    mConnections.CopyFrom(connections);
    mConnected = connections != nullptr;
}

bool CDeferredPluginGUI::Open(void* parentView)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    IPluginGUI* gui = Realize();
    return gui != nullptr && gui->Open(parentView);
}

void CDeferredPluginGUI::Close()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mGUI)
        return;
    mGUI->Close();
    // What the editor allocated goes with it; its state waits for the next opening.
    Serialization::CMemDataObject state;
    if (mGUI->SerializeTo(state))
    {
        mKept = std::make_unique<SKept>();
        mKept->Read(state);
    }
    Release();
}

bool CDeferredPluginGUI::SetZoom(double zoom)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
    {
        const bool set = mGUI->SetZoom(zoom);
        if (set)
            mZoom = zoom;
        return set;
    }
    // The real object refuses a scale that cannot size a window.
    if (!std::isfinite(zoom) || zoom <= 0)
        return false;
    mZoom = zoom;
    return true;
}

void CDeferredPluginGUI::SetVisible(bool visible)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
        mGUI->SetVisible(visible);
}

void CDeferredPluginGUI::SetBounds(const Core::C2DRectangle& bounds)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
        mGUI->SetBounds(bounds);
}

void CDeferredPluginGUI::Idle()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mGUI)
        mGUI->Idle();
}

Core::C2DSize CDeferredPluginGUI::GetSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mGUI ? mGUI->GetSize() : Core::C2DSize();
}

const char* CDeferredPluginGUI::GetName() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mGUI ? mGUI->GetName() : "";
}

void* CDeferredPluginGUI::GetNativeView() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mGUI ? mGUI->GetNativeView() : nullptr;
}

double CDeferredPluginGUI::GetWindowOpacity() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mGUI ? mGUI->GetWindowOpacity() : 1.0;
}

void CDeferredPluginGUI::BeginStateRestore()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    ++mRestoreDepth;
    if (mGUI)
        mGUI->BeginStateRestore();
}

void CDeferredPluginGUI::EndStateRestore()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mRestoreDepth == 0)
        return;
    --mRestoreDepth;
    if (mGUI)
        mGUI->EndStateRestore();
}

} // namespace Velmor::Audio::Plugin
