#pragma once

#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Core/Events/CEventProvider.h"

#include <cstdint>
#include <vector>

namespace Velmor::Audio::Plugin::Testing
{

/** A GUI object that records what an editor view asks of it; its native view is the parent it
    was last opened in, and an opening in a null view fails. */
class CFakeGUI final : public IPluginGUI
{
public:
    struct SLog
    {
        std::vector<std::uintptr_t> opened;
        int closes = 0;
        int shows = 0;
        bool destroyed = false;
    };
    explicit CFakeGUI(SLog& log) : mLog(log) {}
    ~CFakeGUI() override { mLog.destroyed = true; }

    bool SerializeTo(Velmor::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream&) override { return true; }
    void SetConnections(const IPluginGUIConnections*) override {}
    bool Open(void* parent) override
    {
        if (parent == nullptr)
            return false;
        mLog.opened.push_back(reinterpret_cast<std::uintptr_t>(parent));
        // Like a GUI whose skin choice ended without a skin: true, but nothing to show.
        if (loads)
            mView = parent;
        return true;
    }
    void Close() override { ++mLog.closes; }
    bool SetZoom(double) override { return true; }
    void SetVisible(bool visible) override
    {
        if (visible)
            ++mLog.shows;
    }
    void SetBounds(const Velmor::Core::C2DRectangle&) override {}
    void Idle() override {}
    Velmor::Core::C2DSize GetSize() const override { return size; }
    const char* GetName() const override { return ""; }
    void* GetNativeView() const override { return mView; }
    Velmor::Core::IEventProvider& GetSizeChangedEventProvider() override { return sizeChanged; }
    Velmor::Core::IEventProvider& GetStateChangedEventProvider() override { return mStateChanged; }
    double GetWindowOpacity() const override { return 1.0; }
    Velmor::Core::IEventProvider& GetWindowOpacityChangedEventProvider() override { return mStateChanged; }
    void BeginStateRestore() override {}
    void EndStateRestore() override {}

    Velmor::Core::C2DSize size{320, 200};
    Velmor::Core::CEventProvider sizeChanged;
    bool loads = true;

private:
    SLog& mLog;
    void* mView = nullptr;
    Velmor::Core::CEventProvider mStateChanged;
};

} // namespace Velmor::Audio::Plugin::Testing
