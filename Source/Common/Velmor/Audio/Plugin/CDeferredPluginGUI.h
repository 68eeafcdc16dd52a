#pragma once

#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/EditorLibrary.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Core/Events/CEventProviderWrapper.h"

#include <memory>
#include <mutex>

namespace Velmor::Audio::Plugin
{

/** The product's GUI object made only when an editor opens, so that a plug-in that is never
    looked at loads no GUI library and holds none of its memory. Until then it keeps what the
    real object would be given (the connections, the host's zoom, the restore brackets) and hands
    it on when the editor half makes the real object. Closing the editor keeps the real object's
    state and releases the object, which the next opening makes anew from that state.
    Without a real object the GUI state (that of the skin GUI object, CAudioPluginSkinGUI) is
    read and kept as values, and written as the object writes it; the flag of a change since the
    last preset then stays as it was read until an editor opens. [main thread], except
    SerializeTo, DeSerializeFrom, SetZoom and the restore brackets, which a host may call from its
    other threads. */
class CDeferredPluginGUI final : public IPluginGUI
{
public:
    /** create makes the real object; null takes the one the editor half installs. */
    explicit CDeferredPluginGUI(CreatePluginGUIFunction create = nullptr);
    CDeferredPluginGUI(const CDeferredPluginGUI&) = delete;
    CDeferredPluginGUI& operator=(const CDeferredPluginGUI&) = delete;
    ~CDeferredPluginGUI() override;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    void SetConnections(const IPluginGUIConnections* connections) override;
    [[nodiscard]] bool Open(void* parentView) override;
    void Close() override;
    [[nodiscard]] bool SetZoom(double zoom) override;
    void SetVisible(bool visible) override;
    void SetBounds(const Core::C2DRectangle& bounds) override;
    void Idle() override;
    Core::C2DSize GetSize() const override;
    const char* GetName() const override;
    void* GetNativeView() const override;
    Core::IEventProvider& GetSizeChangedEventProvider() override { return mSizeChanged; }
    Core::IEventProvider& GetStateChangedEventProvider() override { return mStateChanged; }
    double GetWindowOpacity() const override;
    Core::IEventProvider& GetWindowOpacityChangedEventProvider() override { return mOpacityChanged; }
    void BeginStateRestore() override;
    void EndStateRestore() override;

    /** The real object, null while no editor made it. */
    IPluginGUI* GetRealGUI() const;

private:
    /** The real object, made (and the editor half loaded) when missing; null when it cannot be. */
    IPluginGUI* Realize();
    void Release();

    CreatePluginGUIFunction mCreate;
    mutable std::recursive_mutex mLock;
    std::unique_ptr<IPluginGUI> mGUI;
    CGUIConnections mConnections;
    bool mConnected = false;
    double mZoom = 0; // 0: the host set none
    int mRestoreDepth = 0;
    /** The GUI state while no real object exists (null: the default), handed to the next one. */
    struct SKept;
    std::unique_ptr<SKept> mKept;
    Core::CEventProviderWrapper mSizeChanged;
    Core::CEventProviderWrapper mStateChanged;
    Core::CEventProviderWrapper mOpacityChanged;
};

} // namespace Velmor::Audio::Plugin
