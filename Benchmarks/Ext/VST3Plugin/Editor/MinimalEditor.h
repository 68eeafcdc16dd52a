/*
 * Ties a toolkit widget to a VST3 host loop to give a bare editor to measure. CMinimalEditor holds
 * the chain together: Open makes the host's window, attaches the driver through CHostLoopAdapter,
 * embeds the view and starts the idle timer. The adapter wraps toolkit handlers in VST3 ones and
 * passes the loop's calls back to them. A caller writes level; the idle copies a changed value to
 * mShown and invalidates the panel, whose graphics read mShown as they paint.
 */
#pragma once
// The project's own minimal editor, the reference of the editor's idle and opening figures: a
// panel with a level bar in a toolkit window embedded in the host's window, driven from the
// host's loop as the product's editor is (the same driver), with the idle of the editors of its
// kind: a timer 30 times a second that reads a value and redraws the bar when it moved.
#include "EditorHost.h"

#include "Platform/X11/CSharedDisplay.h"
#include "Platform/VST3/IRunLoop.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/CHostRunLoopDriver.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <map>
#include <memory>

namespace VelmorEditorBench
{

/** The host's VST3 loop as the toolkit's driver takes it. */
class CHostLoopAdapter final : public Velmor::GUI::IHostRunLoop
{
public:
    explicit CHostLoopAdapter(VST3::IRunLoop& loop) : mLoop(loop) {}
    // Unregisters what is still registered before the maps free the wrappers, as the loop was
    // given plain pointers to them.
    ~CHostLoopAdapter() override
    {
        for (auto& entry : mEvents)
            (void)mLoop.unregisterEventHandler(entry.second.get());
        for (auto& entry : mTimers)
            (void)mLoop.unregisterTimer(entry.second.get());
    }
    bool RegisterDescriptor(Velmor::GUI::IHostDescriptorHandler* handler, int descriptor) override
    {
        // The handler is the key, so a handler has one descriptor at a time: a second registration
        // is refused even for another descriptor.
        if (handler == nullptr || mEvents.count(handler) != 0)
            return false;
        auto event = std::make_unique<CEvent>(*handler);
        // The wrapper enters the map once the loop has accepted it; on refusal the unique_ptr
        // frees it and nothing stays behind.
        if (mLoop.registerEventHandler(event.get(), descriptor) != VST3::kResultOk)
            return false;
        mEvents.emplace(handler, std::move(event));
        return true;
    }
    bool UnregisterDescriptor(Velmor::GUI::IHostDescriptorHandler* handler) override
    {
        const auto found = mEvents.find(handler);
        if (found == mEvents.end())
            return false;
        (void)mLoop.unregisterEventHandler(found->second.get());
        // Erasing destroys the wrapper, so this must follow the loop's unregistering.
        mEvents.erase(found);
        return true;
    }
    bool RegisterTimer(Velmor::GUI::IHostTimerHandler* handler, int periodMs) override
    {
        // A period of zero or less is turned away here, before the cast to TimerInterval.
        if (handler == nullptr || periodMs <= 0 || mTimers.count(handler) != 0)
            return false;
        auto timer = std::make_unique<CTimer>(*handler);
        if (mLoop.registerTimer(timer.get(), static_cast<VST3::TimerInterval>(periodMs)) != VST3::kResultOk)
            return false;
        mTimers.emplace(handler, std::move(timer));
        return true;
    }
    bool UnregisterTimer(Velmor::GUI::IHostTimerHandler* handler) override
    {
        const auto found = mTimers.find(handler);
        if (found == mTimers.end())
            return false;
        (void)mLoop.unregisterTimer(found->second.get());
        mTimers.erase(found);
        return true;
    }

private:
    // The fixed counts make addRef and release harmless: the adapter's maps own the wrappers, and
    // a release never deletes one.
    template <class TInterface>
    class TUnknown : public TInterface
    {
    public:
        VST3::tresult queryInterface(const VST3::TUID, void** obj) override
        {
            *obj = nullptr;
            return VST3::kNoInterface;
        }
        VST3::uint32 addRef() override { return 1; }
        VST3::uint32 release() override { return 1; }
    };
    class CEvent final : public TUnknown<VST3::IEventHandler>
    {
    public:
        explicit CEvent(Velmor::GUI::IHostDescriptorHandler& handler) : mHandler(handler) {}
        void onFDIsSet(VST3::FileDescriptor fd) override { mHandler.OnDescriptorReadable(fd); }

    private:
        Velmor::GUI::IHostDescriptorHandler& mHandler;
    };
    class CTimer final : public TUnknown<VST3::ITimerHandler>
    {
    public:
        explicit CTimer(Velmor::GUI::IHostTimerHandler& handler) : mHandler(handler) {}
        void onTimer() override { mHandler.OnHostTimer(); }

    private:
        Velmor::GUI::IHostTimerHandler& mHandler;
    };

    VST3::IRunLoop& mLoop;
    std::map<Velmor::GUI::IHostDescriptorHandler*, std::unique_ptr<CEvent>> mEvents;
    std::map<Velmor::GUI::IHostTimerHandler*, std::unique_ptr<CTimer>> mTimers;
};

/** The minimal editor: made and shown in a host window by Open, gone with the object. */
class CMinimalEditor
{
public:
    static constexpr int kIdlePeriodMs = 33; // 30 Hz
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    explicit CMinimalEditor(SHost& host)
        : mHost(host), mDisplay(Velmor::Platform::X11::CSharedDisplay::Acquire()), mAdapter(host.loop)
    {
    }
    // The driver goes first, while the adapter and the display it was built on still exist. The
    // timer is removed before mIdle dies, and the view goes before the host's window, since X11
    // destroys child windows along with their parent.
    ~CMinimalEditor()
    {
        mDriver.reset();
        if (mView != nullptr)
        {
            mDisplay->GetRunLoop().RemoveTimer(mIdleTimer);
            mView.reset();
        }
        if (mWindow != 0)
            mHost.display.DestroyWindow(mWindow);
    }
    // Not copyable: mIdle and the panel's graphics refer to this very object.
    CMinimalEditor(const CMinimalEditor&) = delete;
    CMinimalEditor& operator=(const CMinimalEditor&) = delete;

    /** Makes the host's window, then the editor in it; true when both are there. */
    bool Open()
    {
        // Call Open once per object, as mWindow remembers a single window. After a failure the
        // destructor clears up whatever was made.
        mWindow = mHost.display.CreateWindow(kWidth, kHeight);
        mDriver = std::make_unique<Velmor::GUI::CHostRunLoopDriver>(mDisplay->GetRunLoop(), mAdapter);
        if (!mDriver->Attach())
            return false;
        auto* panel = new CPanel(*this);
        mPanel = panel;
        mView = std::make_unique<Velmor::GUI::CLightWidgetAdapter>(mDisplay->GetBackend(), panel, true);
        if (!mView->Create({0, 0}, static_cast<std::uintptr_t>(mWindow)))
            return false;
        mIdleTimer = mDisplay->GetRunLoop().AddTimer(kIdlePeriodMs, &mIdle);
        mDriver->Run();
        // Comes after Create, so the toolkit's window already exists inside the host's.
        mHost.display.TrackInside(mWindow);
        return true;
    }
    /** Runs the host's loop until the editor's drawing shows; false past the bound. */
    bool WaitForPaint() { return WaitForEditorPaint(mHost, mWindow); }
    bool OpenAndShow() { return OpenAndShowEditor(mHost, *this); }
    /** The value the idle reads; a change shows at the next idle call. */
    double level = 0.5;
    // Counts the idle calls that found nothing to redraw too.
    long long idleCalls = 0;

private:
    class CPanelGraphics final : public Velmor::Graphics::C2DGraphicsBase
    {
    public:
        explicit CPanelGraphics(const double& level) : mLevel(level) {}
        void Draw(Velmor::Graphics::IDrawSurface& surface) override
        {
            Velmor::Graphics::IDrawPath& path = surface.GetPath();
            path.Clear();
            path.Rectangle(0, 0, mSize.width, mSize.height);
            surface.GetSource().SetRGBA(0.12, 0.12, 0.13, 1.0);
            surface.FillPath();
            path.Clear();
            // The bar stands on the bottom edge: at height 300, level 0.25 gives a top of 225 and
            // a height of 75. The level is not clamped, so it should stay within 0 to 1.
            path.Rectangle(20, mSize.height * (1.0 - mLevel), 30, mSize.height * mLevel);
            surface.GetSource().SetRGBA(0.95, 0.55, 0.15, 1.0);
            surface.FillPath();
            path.Clear();
        }
        bool HitTest(const Velmor::Core::C2DPoint&) override { return true; }
        // Holds because Draw first fills the whole size with an alpha of 1.
        bool IsTransparent() override { return false; }

    private:
        const double& mLevel;
    };
    class CPanel final : public Velmor::GUI::CLightWidget
    {
    public:
        explicit CPanel(CMinimalEditor& editor) : mGraphics(editor.mShown)
        {
            mGraphics.SetSize(Velmor::Core::C2DSize(kWidth, kHeight));
            ConnectGraphics();
        }
        // Disconnects here because mGraphics is destroyed before the base class's destructor runs.
        ~CPanel() override { DisconnectGraphics(); }
        Velmor::Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }

    private:
        CPanelGraphics mGraphics;
    };
    class CIdle final : public Velmor::Core::ICommand
    {
    public:
        explicit CIdle(CMinimalEditor& editor) : mEditor(editor) {}
        void Execute() override
        {
            ++mEditor.idleCalls;
            // Compares with the value last shown, so changes between two ticks merge: 0.5 to 0.8
            // and back to 0.5 causes no redraw.
            if (mEditor.level == mEditor.mShown || mEditor.mPanel == nullptr)
                return;
            // Set before the invalidation, so that the paint reads the new value.
            mEditor.mShown = mEditor.level;
            mEditor.mPanel->InvalidateAll();
        }

    private:
        CMinimalEditor& mEditor;
    };

    SHost& mHost;
    std::shared_ptr<Velmor::Platform::X11::CSharedDisplay> mDisplay;
    // Declared before mDriver, which refers to it and so must be destroyed earlier.
    CHostLoopAdapter mAdapter;
    std::unique_ptr<Velmor::GUI::CHostRunLoopDriver> mDriver;
    xcb_window_t mWindow = 0;
    // Starts equal to level, so the idle asks for no redraw until a caller changes level.
    double mShown = 0.5;
    CPanel* mPanel = nullptr;
    std::unique_ptr<Velmor::GUI::CLightWidgetAdapter> mView;
    CIdle mIdle{*this};
    int mIdleTimer = 0;
};

} // namespace VelmorEditorBench
