/*
 * Lets a test drive a plug-in slot declared in a model without real plug-ins, windows or dialogs.
 * The fixture fills the slot's services with its own fakes, LoadSlot registers a factory built
 * from them and loads the model, and Place puts a fake plug-in into the slot property. Popup then
 * runs the slot's action, while the menu script records the menu and picks from it. Capture
 * brackets and model changes share one log and editor window calls use another, so a test can
 * check their order. LoadSlot must come before Place, Popup and the lookups by id.
 */
#pragma once

// A model with a plug-in slot and its controller, a hosted plug-in the test drives by hand, an
// editor window that records what it is asked, and the toolkit's headless menu and dialogs.
#include "Common/Velmor/AppEngine/ModelFileFixture.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/MenuDump.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginActionFactory.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/System/Clipboard/CClipboard.h"
#include "Velmor/System/Files/IFileLoader.h"
#include "Velmor/System/Files/IFileSaver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost::SlotTest
{

using Velmor::Testing::DumpMenu;

/** Keeps each menu popped up as lines and chooses the scripted path ("" dismisses). */
class CMenuScript final : public GUI::IMenuTracker
{
public:
    // The script is registered for exactly as long as it lives; the destructor passes null so that
    // a later menu does not reach a destroyed tracker.
    CMenuScript() { GUI::CMenuBase::SetTracker(this); }
    ~CMenuScript() override { GUI::CMenuBase::SetTracker(nullptr); }
    void Track(GUI::CMenuBase& menu, GUI::BackendWindow, std::int32_t, std::int32_t) override
    {
        // Only the latest menu is kept, so a test that pops up several has to read the lines in
        // between.
        shown.clear();
        DumpMenu(menu, shown);
        // With an empty choice the flag keeps its earlier value, which is why Popup resets it
        // before each run.
        if (!choice.empty())
            chosen = menu.ChoosePath(choice);
    }
    std::vector<std::string> shown;
    std::string choice;
    bool chosen = false;
};

// Answers file dialogs from a queue filled by the test, and keeps each request so that its
// contents can be checked afterwards.
class CScriptedChooser final : public GUI::Dialogs::IFileChooser
{
public:
    CScriptedChooser() { GUI::Dialogs::SetFileChooser(this); }
    ~CScriptedChooser() override { GUI::Dialogs::SetFileChooser(nullptr); }
    bool Choose(GUI::BackendWindow, const GUI::Dialogs::SFileRequest& request, std::string& path) override
    {
        // Recorded before the queue is looked at, so a dialog that ends up cancelled still counts
        // as asked.
        asked.push_back(request);
        // An empty queue acts as the user cancelling: false is returned and the caller's path
        // stays untouched.
        if (answers.empty())
            return false;
        path = answers.front();
        // Answers are used up in order: with "a" and "b" queued, the first dialog gets "a", the
        // second "b", and a third is cancelled.
        answers.erase(answers.begin());
        return true;
    }
    std::vector<GUI::Dialogs::SFileRequest> asked;
    std::vector<std::string> answers;
};

/** The skin's widget as far as the slot needs it: the headless display's context. */
class CSkinWidget final : public GUI::CWidget
{
public:
    explicit CSkinWidget(GUI::IGUIBackend& backend) : mContext(backend) {}
    const GUI::CGUIContext* GetContext() const override { return &mContext; }
    GUI::NativeHandle GetNativeWindow() const override { return mSkinWindow; }
    /** The skin's window comes (a handle) or goes (0). */
    void SetWindow(GUI::NativeHandle window)
    {
        // The handle is stored before the event is raised, so a listener that calls
        // GetNativeWindow from its handler already sees the new window, or 0 when it has gone.
        mSkinWindow = window;
        GetNativeWindowChangedEvent().Notify();
    }

private:
    GUI::NativeHandle mSkinWindow = 0;
    GUI::CGUIContext mContext;
};

/** Counts the brackets of a gesture. */
class CCountingCapture final : public Core::ICapture
{
public:
    // Both providers can be subscribed to, but this class never raises them: BeginCapture and
    // EndCapture only count and log.
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBegin; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEnd; }
    // Brackets may nest: after two begins and one end the depth is 1 and the capture still holds.
    bool IsCapturing() const override { return depth > 0; }
    void BeginCapture() override
    {
        ++begins;
        ++depth;
        log.push_back("begin");
    }
    void EndCapture() override
    {
        ++ends;
        --depth;
        log.push_back("end");
    }
    int begins = 0, ends = 0, depth = 0;
    // Held by reference, so brackets land in the same list as the words of other fakes and their
    // relative order shows. The list must outlive the capture.
    std::vector<std::string>& log;
    explicit CCountingCapture(std::vector<std::string>& events) : log(events) {}

private:
    Core::CEventProvider mBegin, mEnd;
};

// Turns a command into a word in a shared log, so a test can see when it ran relative to the other
// entries, as in "changed", "begin", "changed", "end".
class CLoggingCommand final : public Core::ICommand
{
public:
    CLoggingCommand(std::vector<std::string>& events, std::string word) : mEvents(events), mWord(std::move(word)) {}
    void Execute() override { mEvents.push_back(mWord); }

private:
    std::vector<std::string>& mEvents;
    std::string mWord;
};

/** An editor window that records each call as a word. */
class CFakeEditorWindow final : public IPluginSlotEditorWindow
{
public:
    // The listener is a reference to the test's own pointer: SetListener writes straight through
    // to it, so the test can call the listener as a real window would. Destroying the window does
    // not reset that pointer.
    CFakeEditorWindow(std::vector<std::string>& calls, IListener*& listener) : mCalls(calls), mListener(listener) {}
    // The destructor still writes to the log, so the list of calls has to outlive the window.
    ~CFakeEditorWindow() override { mCalls.push_back("deleted"); }
    void SetListener(IListener* listener) override { mListener = listener; }
    void SetTitlePrefix(const std::string& prefix) override { title = prefix; }
    void OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo&) override
    {
        // The window counts as existing even when there is no editor to show; only the logged word
        // tells the two cases apart.
        native = true;
        mCalls.push_back(editor != nullptr ? "open" : "open empty");
    }
    // Unlike Destroy, this leaves the native flag set: the editor goes but the window stays.
    void DetachEditor() override { mCalls.push_back("detach"); }
    void Destroy() override
    {
        native = false;
        mCalls.push_back("destroy");
    }
    bool HasNativeWindow() const override { return native; }
    void Show(bool show) override { mCalls.push_back(show ? "show" : "hide"); }
    Core::C2DPoint GetPosition() const override { return position; }
    void Move(const Core::C2DPoint& to) override
    {
        position = to;
        mCalls.push_back("move " + std::to_string(to.x) + "," + std::to_string(to.y));
    }
    void Center() override
    {
        // A fixed spot stands in for the centre; it differs from the starting position of 10, 20,
        // so a test can tell that centring took place.
        position.x = 300;
        position.y = 200;
        mCalls.push_back("center");
    }
    void BringToFront(bool floating) override { mCalls.push_back(floating ? "float" : "front"); }

    bool native = false;
    Core::C2DPoint position{10, 20};
    std::string title;

private:
    std::vector<std::string>& mCalls;
    IListener*& mListener;
};

// Owns the parameters and exposes them through the interface. The index is not checked, so callers
// must stay within 0 to GetCount() - 1.
class CParamList final : public Containers::IVector<DataModel::ICaptureParam>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    DataModel::ICaptureParam& GetItem(int index) override { return *items[static_cast<std::size_t>(index)]; }
    const DataModel::ICaptureParam& GetItem(int index) const override { return *items[static_cast<std::size_t>(index)]; }
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> items;
};

/** A hosted processor driven by the test: its bypass event can be left out. */
class CFakeProcessor final : public Plugin::IAudioProcessor
{
public:
    // Without the bypass event the processor reports no provider and stays silent on a change,
    // which lets a test cover plug-ins that cannot announce their bypass.
    CFakeProcessor(int params, bool bypassEvent) : mHasBypassEvent(bypassEvent)
    {
        for (int i = 0; i < params; ++i)
        {
            list.items.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
            list.items.back()->GetInfoObject().SetMaxValue(1.0);
            // Names follow the index, so two parameters are called P0 and P1.
            list.items.back()->GetInfoObject().SetName(("P" + std::to_string(i)).c_str());
        }
    }
    // One info object answers both this query and the one for the current configuration, so a test
    // that edits it changes both.
    const DSP::IProcessInfo& GetProcessInfo() const override { return info; }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return info; }
    int GetTailSamples() override { return 0; }
    int GetLatencySamples() override { return 0; }
    void Setup(const DSP::CProcessSetup& setup, double sampleRate) override
    {
        // The two lists grow together: entry i of each comes from the same call, so back() on both
        // describes the latest setup.
        setups.push_back(setup);
        rates.push_back(sampleRate);
    }
    void Start() override {}
    int Process(const DSP::CProcessContext&) override { return 0; }
    void Stop() override {}
    void SetBypass(bool bypass) override
    {
        // The comparison must come before the assignment, and the event after it, so listeners
        // read the new state. Setting true twice from false raises the event once.
        const bool changed = bypass != bypassed;
        bypassed = bypass;
        if (changed && mHasBypassEvent)
            bypassEvent.Notify();
    }
    bool IsBypassed() const override { return bypassed; }
    // Null tells the caller that there is no event to subscribe to; it follows the same flag that
    // keeps SetBypass silent.
    Core::IEventProvider* GetBypassChangedEvent() override { return mHasBypassEvent ? &bypassEvent : nullptr; }
    Containers::IVector<DataModel::ICaptureParam>& GetParams() override { return list; }
    const Containers::IVector<DataModel::ICaptureParam>& GetParams() const override { return list; }
    int GetParamsCount() const override { return list.GetCount(); }
    void SetParamValue(int index, double value) override { list.GetItem(index).SetValue(value); }
    double GetParamValue(int index) const override { return list.GetItem(index).GetValue(); }

    DSP::CProcessInfo info{2, 2};
    CParamList list;
    bool bypassed = false;
    Core::CEventProvider bypassEvent;
    std::vector<DSP::CProcessSetup> setups;
    std::vector<double> rates;

private:
    bool mHasBypassEvent;
};

// Loading only adds the preset's name to a list owned by the test and always succeeds, so the list
// shows which presets were chosen and in what order.
class CFakePreset final : public Plugin::IPreset
{
public:
    CFakePreset(std::string name, std::vector<std::string>& loads) : mName(std::move(name)), mLoads(loads) {}
    const char* GetName() const override { return mName.c_str(); }
    bool Load() override
    {
        mLoads.push_back(mName);
        return true;
    }

private:
    std::string mName;
    std::vector<std::string>& mLoads;
};

// Starts empty; a test adds to items before it opens a menu that should offer presets.
class CPresetList final : public Containers::IVector<Plugin::IPreset>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    Plugin::IPreset& GetItem(int index) override { return *items[static_cast<std::size_t>(index)]; }
    const Plugin::IPreset& GetItem(int index) const override { return *items[static_cast<std::size_t>(index)]; }
    std::vector<std::unique_ptr<CFakePreset>> items;
};

// Loader and saver are one object, so loads and saves end up in a single list in the order they
// happened. No file is touched; the path is only recorded.
class CFakePresetFile final : public System::IFileLoader, public System::IFileSaver
{
public:
    const char* GetFileTypes() const override { return "*.fxp;*.fxb"; }
    const char* GetDefaultFolder() const override { return "/presets"; }
    bool Load(const char* path) override
    {
        calls.push_back(std::string("load ") + path);
        return true;
    }
    bool Save(const char* path) override
    {
        calls.push_back(std::string("save ") + path);
        return true;
    }
    std::vector<std::string> calls;
};

// A plug-in whose parts are public members, so a test can prepare them and read back what the slot
// did. It has no editor: a window opened with what GetEditor returns logs "open empty".
class CFakePlugin final : public Plugin::IAudioPlugin
{
public:
    CFakePlugin(int params, bool bypassEvent) : processor(params, bypassEvent) {}
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return product; }
    Plugin::IAudioProcessor& GetProcessor() override { return processor; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    Containers::IVector<Plugin::IPreset>& GetPresets() override { return presets; }
    System::IFileLoader& GetPresetFileLoader() override { return files; }
    System::IFileSaver& GetPresetFileSaver() override { return files; }
    Plugin::IPresetsManager* GetPresetsManager() override { return presetsManager; }

    DSP::CFilterProductInfo product{"Maker", "Fake Echo", "1.0"};
    CFakeProcessor processor;
    CPresetList presets;
    CFakePresetFile files;
    // Not owned; a test that sets it must keep the manager alive as long as the plug-in may be
    // asked for it.
    Plugin::IPresetsManager* presetsManager = nullptr;
};

/** A slot value over a plug-in of the test (none: a plug-in that is named but missing). */
class CFakeSlotValue final : public CAudioPluginPropertyValue
{
public:
    // Null is allowed and gives a value that holds no plug-in yet still has a name, "Gone Reverb".
    explicit CFakeSlotValue(std::shared_ptr<Plugin::IAudioPlugin> plugin) { SetPluginObject(std::move(plugin)); }
    IDynamicPropertyValue* Clone() const override { return new CFakeSlotValue(*this); }
    const char* GetTypeId() const override { return "{5D0F3E4A-1B7C-4C55-9E0B-7A1F44B2C001}"; }
    std::string GetPluginName() const override { return GetPlugin() != nullptr ? "Fake Echo" : "Gone Reverb"; }
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
    /** Places the plug-in as a loading value does, set up when the host gave a rate. */
    void Place(std::shared_ptr<Plugin::IAudioPlugin> plugin)
    {
        // The plug-in goes in first so that ApplySetup has something to set up. A requested rate
        // of 0 means no usable setup has been given, and then the plug-in is left as it is.
        SetPluginObject(std::move(plugin));
        if (GetRequestedSetup().sampleRate > 0)
            ApplySetup(true);
    }

private:
    CFakeSlotValue(const CFakeSlotValue& other) = default;
};

/** The model objects a slot uses, declared in a model file; the factory records each controller. */
class CSlotModelTest : public AppEngine::Testing::CModelFileTest
{
public:
    // The ids here are the ones kSlotAttributes refers to, so renaming one means changing both.
    // For each extension in load_file_types the property has a loader attribute named after it,
    // such as so_file_loader for *.so. The default of 9999999 for the positions lies just inside
    // their range of plus or minus 10000000.
    static constexpr const char* kObjects =
        "<PROPERTY id='slot' name='Slot' persistent='true' load_file_types='*.so;*.vst3'"
        " so_file_loader='{E7787AC0-ACF0-4D05-835B-2B2873E09513}'"
        " vst3_file_loader='{5B0B1FE2-600B-465C-8475-406D0F298701}'/>"
        "<PARAM id='rate' max='200000' default='44100'/><PARAM id='block' max='8192' default='512'/>"
        "<PARAM id='bypass' max='1'/><PARAM id='loaded' max='1'/>"
        "<PARAM id='error' max='1'/><PARAM id='show' max='1'/><PARAM id='track' max='1'/>"
        "<PARAM id='hpos' min='-10000000' max='10000000' default='9999999'/>"
        "<PARAM id='vpos' min='-10000000' max='10000000' default='9999999'/>"
        "<STRING id='name'/><STRING id='custom'/><STRING id='message'/>";
    // Ties each role of the action to an object id from kObjects. A test can pass LoadSlot a
    // different string to leave roles out.
    static constexpr const char* kSlotAttributes =
        "plugin_property_id='slot' sample_rate_param_id='rate' max_block_size_param_id='block'"
        " plugin_bypass_param_id='bypass' plugin_loaded_param_id='loaded' plugin_error_param_id='error'"
        " plugin_show_editor_param_id='show' plugin_editor_h_position_param_id='hpos'"
        " plugin_editor_v_position_param_id='vpos' track_plugin_undo_param_id='track'"
        " plugin_name_string_id='name' plugin_custom_name_string_id='custom'";

    CSlotModelTest()
    {
        // The clipboard is a single instance shared by the tests of a process, so whatever an
        // earlier test copied is removed first.
        System::CClipboard::GetInstance().Clear();
        services.capture = &skinCapture;
        services.modelChanged = &changed;
        services.widget = &widget;
        // The caller owns the window; editorWindow only observes it and must not be used once
        // windowCalls shows "deleted". Each new window replaces the pointer.
        services.makeEditorWindow = [this](GUI::CWidget*) -> std::unique_ptr<IPluginSlotEditorWindow> {
            auto window = std::make_unique<CFakeEditorWindow>(windowCalls, windowListener);
            editorWindow = window.get();
            return window;
        };
    }
    // The members of this class are destroyed before those of the base, so the model must let go
    // of its objects here, while the services, logs and widget they use still exist.
    ~CSlotModelTest() override { model.Clear(); }
    using CModelFileTest::Find;
    using CModelFileTest::Load;

    /** Loads the model with the slot's action "menu" of the attributes given. */
    bool LoadSlot(const std::string& attributes = kSlotAttributes, const std::string& more = "")
    {
        // Each load takes the services as the test left them.
        factory.UnregisterActionFactory("load_plugin_action");
        factory.RegisterActionFactory("load_plugin_action", new CRecordingFactory(*this), true);
        // The extra objects come after the standard ones and before the action, so the action's
        // attributes can name them too.
        return Load(std::string(kObjects) + more + "<ACTION id='menu' type='load_plugin_action' " + attributes + "/>");
    }
    void Popup(const std::string& choice = "")
    {
        menuScript.choice = choice;
        // Both results are reset here because Track runs only if a menu really pops up; otherwise
        // an old menu would look like the new one.
        menuScript.chosen = false;
        menuScript.shown.clear();
        Find<DataModel::Objects::IConstAction>("menu")->Execute();
    }
    DataModel::ICaptureCustomProperty& Slot() { return *Find<DataModel::ICaptureCustomProperty>("slot"); }
    // The object found is dereferenced without a check, so only ids that the loaded model declares
    // may be asked for.
    DataModel::ICaptureParam& Param(const char* id) { return *Find<DataModel::ICaptureParam>(id); }
    std::string Text(const char* id) { return Find<DataModel::ICaptureString>(id)->GetValue(); }
    // The returned pointer shares ownership, so the test can still inspect the fake after the slot
    // has dropped it.
    std::shared_ptr<CFakePlugin> Place(int params = 2, bool bypassEvent = true)
    {
        auto plugin = std::make_shared<CFakePlugin>(params, bypassEvent);
        Slot().SetValue(CFakeSlotValue(plugin));
        return plugin;
    }
    /** "title: text" of every box shown, joined by " | ". */
    std::string Boxes(std::size_t from = 0) const
    {
        std::string text;
        const auto& boxes = backend.GetShownMessageBoxes();
        // A test that has already seen n boxes passes n to get only the later ones: with two boxes
        // shown, 1 gives the second alone. A value past the end gives an empty string.
        for (std::size_t i = from; i < boxes.size(); ++i)
            text += (text.empty() ? "" : " | ") + boxes[i].title + ": " + boxes[i].text;
        return text;
    }

    // Declared before the widget, whose context is built from it; the logs likewise precede the
    // fakes that refer to them. Reordering these members would break construction or destruction.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CSkinWidget widget{backend};
    std::vector<std::string> gestureLog;
    CCountingCapture skinCapture{gestureLog};
    CLoggingCommand changed{gestureLog, "changed"};
    std::vector<std::string> windowCalls;
    IPluginSlotEditorWindow::IListener* windowListener = nullptr;
    CFakeEditorWindow* editorWindow = nullptr;
    SPluginSlotServices services;
    // The action created last, noted by the recording factory and not owned here; it stays null
    // until a load creates one.
    CLoadAudioPluginAction* slot = nullptr;
    CMenuScript menuScript;
    CScriptedChooser chooser;

private:
    // Wraps the real factory only to note each action it creates, since the test needs the
    // concrete controller and not just the action found in the model.
    class CRecordingFactory final : public AppEngine::ICustomActionFactory
    {
    public:
        explicit CRecordingFactory(CSlotModelTest& test) : mTest(test), mInner(test.services) {}
        Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return mInner.SetMessageLog(log); }
        AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override
        {
            AppEngine::ICustomAction* action = mInner.CreateAction(attributes);
            // The cast relies on the inner factory creating this type; a null result stays null.
            mTest.slot = static_cast<CLoadAudioPluginAction*>(action);
            return action;
        }

    private:
        CSlotModelTest& mTest;
        CLoadAudioPluginActionFactory mInner;
    };
};

} // namespace Velmor::Audio::PluginHost::SlotTest
