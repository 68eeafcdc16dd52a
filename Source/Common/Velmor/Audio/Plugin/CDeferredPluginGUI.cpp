#include "Velmor/Audio/Plugin/CDeferredPluginGUI.h"

#include "Velmor/Serialization/CMemDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"

#include <cmath>

namespace Velmor::Audio::Plugin
{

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
        (void)mGUI->DeSerializeFrom(*mKept);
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
    return !mKept || mKept->CopyTo(stream);
}

bool CDeferredPluginGUI::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mGUI)
    {
        // Every GUI state the real object writes starts with these; without them the stream
        // is empty and sets the default, which an object not yet made already has.
        int version = 0;
        bool useDefault = false;
        if (!stream.ReadInt("version", version) && !stream.ReadBool("useDefault", useDefault))
        {
            if (!stream.GetModeFlag())
                mKept.reset();
            return true;
        }
    }
    IPluginGUI* gui = Realize();
    return gui != nullptr && gui->DeSerializeFrom(stream);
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
    auto kept = std::make_unique<Serialization::CMemDataObject>();
    if (mGUI->SerializeTo(*kept))
        mKept = std::move(kept);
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
