/*
 * Stands in for the parts of a skin that outlive single elements. The skin data object collects
 * what a build hands it, as owned objects, plain pointers or font paths, and holds the model and
 * the list of deferred openers. The skin host records the settings it is given and refers back to
 * that data by reference, so the data must outlive it. Nothing is released as it is used: a single
 * unload takes the registrations down in a fixed order, and the data's destructor runs it too.
 * Members are public so that a test can read and preset them.
 */
#pragma once

// The skin data and skin host that the skin builder is given, for tests and fuzz programs alike:
// they keep what the elements register and release it as the real ones do.

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/Views/SkinUI/ISkinWidgetOpenList.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"
#include "Velmor/Layout/ILayoutCell.h"
#include "Velmor/Layout/ITableLayoutRow.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Testing
{

// A list of deferred open steps, each paired with a flag that tells whether it has succeeded. The
// enabled flag is just stored: Run does not consult it.
class CTestOpenList final : public ISkinWidgetOpenList
{
public:
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    bool IsEnabled() const override { return mEnabled; }
    void AddCommand(std::function<bool()> opener) override { mOpeners.push_back({std::move(opener), false}); }
    /** Opens every entry not yet open; answers whether all are. */
    bool Run()
    {
        // An empty list answers true. A failed opener does not stop the pass: with results true,
        // false, true the answer is false, and the next Run calls the second opener alone.
        bool all = true;
        for (std::size_t i = 0; i < mOpeners.size(); ++i)
        {
            if (!mOpeners[i].second)
                mOpeners[i].second = mOpeners[i].first();
            all = all && mOpeners[i].second;
        }
        return all;
    }
    /** What the skin widget does when the skin opens. */
    bool Open() { return Run(); }
    bool mEnabled = true;
    std::vector<std::pair<std::function<bool()>, bool>> mOpeners;
};

/** The data of one skin: owns what elements register, releases it on Unload. */
class CTestSkinUI final : public ISkinUI
{
public:
    CTestSkinUI(System::ITimerProvider* timer, System::IThreadInvoker* invoker, Core::IMessageLog* log)
        : mModel(timer, invoker, nullptr, log)
    {
    }
    // Unload may already have been called by the owner, so it has to bear a second run: the lists
    // are then empty and just the model is cleared again.
    ~CTestSkinUI() override { Unload(); }

    ISkinModel& GetSkinModel() override { return mModel; }
    Core::ICapture* GetCapture() override { return nullptr; }
    double GetScaleFactor() const override { return mScale; }
    int GetRefreshPriority() const override { return mPriority; }
    void SetRefreshPriority(int priority) override { mPriority = priority; }
    ISkinWidgetOpenList& GetWidgetOpenList() override { return mOpenList; }
    void SetParentWidgetOpenList(ISkinWidgetOpenList* parent) override { mParentOpenList = parent; }
    void AddRootCell(Layout::ILayoutCell* cell) override { mRootCells.emplace_back(cell); }
    // Rows are kept as plain pointers, unlike the cells, widgets and commands, which this object
    // owns from the moment they are added.
    void AddTableRow(Layout::ITableLayoutRow* row) override { mTableRows.push_back(row); }
    void AddLightWidget(GUI::CLightWidget* widget) override { mLightWidgets.emplace_back(widget); }
    void AddDisconnectCommand(Core::ICommand* command) override { mDisconnectCommands.emplace_back(command); }
    void AddCloseCommand(Core::ICommand* command) override { mCloseCommands.emplace_back(command); }
    void AddWidget(GUI::CWidget* widget) override { mWidgets.emplace_back(widget); }
    const GUI::CGUIContext* GetGUIContext() const override { return mContext; }
    void AddFontFile(const std::string& path) override { mFontFiles.push_back(path); }
    void AddCapture(const Core::IConstCapture* capture) override { mCaptures.push_back(capture); }
    // Drops every entry equal to the pointer, so a capture added twice is gone after one removal;
    // an unknown one changes nothing.
    void RemoveCapture(const Core::IConstCapture* capture) override { std::erase(mCaptures, capture); }
    // Runs the close commands but keeps them listed, so an Unload after an explicit Close executes
    // them again.
    void Close()
    {
        for (const auto& command : mCloseCommands)
            command->Execute();
    }
    void Unload() override
    {
        // Disconnecting comes first, while the cells, widgets and model objects still exist.
        for (const auto& command : mDisconnectCommands)
            command->Execute();
        mDisconnectCommands.clear();
        mCaptures.clear();
        // Rows are taken out before the root cells are destroyed, since the pointers are not used
        // after that.
        for (Layout::ITableLayoutRow* row : mTableRows)
            row->Remove();
        mTableRows.clear();
        // Cells refer to their widgets: the innermost go first, the widgets after them.
        while (!mRootCells.empty())
            mRootCells.pop_back();
        // The model's window controllers refer to the windows (close commands): it goes first.
        Close();
        mModel.Clear();
        // Popping from the back destroys the widgets in reverse order of registration, an order
        // that clear() does not promise.
        while (!mWidgets.empty())
            mWidgets.pop_back();
        // Tooltips refer to the widgets they are attached to: they go first.
        mCloseCommands.clear();
        mOpenList.mOpeners.clear();
        mLightWidgets.clear();
        // Font files are unregistered last, after the widgets and light widgets are gone.
        for (const std::string& path : mFontFiles)
            Graphics::UnregisterFontFile(path.c_str());
        mFontFiles.clear();
    }
    int ObjectCount() const
    {
        // The iterator is created for the caller, who must delete it, hence the unique_ptr.
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(mModel.GetObjects().CreateNamesIterator());
        int count = 0;
        for (names->First(); !names->IsDone(); names->Next())
            ++count;
        return count;
    }
    // Sums what elements have registered, for example two root cells and one font file give 3. It
    // is 0 after Unload. Captures and openers are not counted.
    std::size_t RegistrationCount() const
    {
        return mRootCells.size() + mTableRows.size() + mLightWidgets.size() + mDisconnectCommands.size() +
               mWidgets.size() + mCloseCommands.size() + mFontFiles.size();
    }

    CSkinModel mModel;
    double mScale = 1.0;
    int mPriority = 0;
    CTestOpenList mOpenList;
    ISkinWidgetOpenList* mParentOpenList = nullptr;
    std::vector<std::unique_ptr<Layout::ILayoutCell>> mRootCells;
    std::vector<Layout::ITableLayoutRow*> mTableRows;
    std::vector<std::unique_ptr<GUI::CLightWidget>> mLightWidgets;
    std::vector<std::unique_ptr<Core::ICommand>> mDisconnectCommands;
    std::vector<std::unique_ptr<GUI::CWidget>> mWidgets;
    std::vector<std::unique_ptr<Core::ICommand>> mCloseCommands;
    // Null unless a test sets it; the context is not owned.
    const GUI::CGUIContext* mContext = nullptr;
    std::vector<std::string> mFontFiles;
    std::vector<const Core::IConstCapture*> mCaptures;
};

/** A host with the native widget and the root light widget it is given (either may be null). */
class CTestSkinWidget final : public ISkinWidget
{
public:
    CTestSkinWidget(ISkinUI& skinUI, GUI::CWidget* native, GUI::CLightWidget* light)
        : mSkinUI(skinUI), mNative(native), mLight(light)
    {
    }
    // Frees an owned action while the other members still exist.
    ~CTestSkinWidget() override { SetRightClickAction(nullptr, false); }

    GUI::CWidget* GetWidget() override { return mNative; }
    GUI::CLightWidget* GetLightWidget() override { return mLight; }
    ISkinUI& GetSkinUI() override { return mSkinUI; }
    // A null name is recorded as a visible text, which keeps it distinct from an empty name.
    void SetName(const char* name) override { mName = name != nullptr ? name : "(null)"; }
    void SetAuthor(const char*) override {}
    void SetComment(const char*) override {}
    void SetLanguageVersion(const char*) override {}
    void SetEngineVersion(const char*) override {}
    void SetShowInfo(bool) override {}
    void SetShowWarnings(bool) override {}
    // Kept apart from the priority in the skin data: setting one leaves the other as it was.
    void SetRefreshPriority(int priority) override { mPriority = priority; }
    bool IsLoaded() const override { return false; }
    Core::IEventProvider& GetLoadedChangedEvent() override { return mLoadedChanged; }
    void SetBackground(Graphics::I2DGraphics* drawer) override { mBackground.reset(drawer); }
    void SetOpacity(double opacity) override
    {
        // Stored before the callback runs, so a callback that calls GetOpacity reads the new
        // value.
        mOpacity = opacity;
        if (mOnOpacity)
            mOnOpacity(opacity);
    }
    double GetOpacity() const override { return mOpacity; }
    void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) override
    {
        // Replacing the action deletes the previous one if it was owned. An action passed with
        // owned false is just pointed to, and its owner must keep it alive while it is set here.
        mOwnedAction.reset(owned ? action : nullptr);
        mAction = action;
    }
    void ConnectRightClickAction(const DataModel::Objects::IConstAction* action) override
    {
        SetRightClickAction(action, false);
    }
    const DataModel::Objects::IConstAction* GetRightClickAction() const override { return mAction; }

    ISkinUI& mSkinUI;
    GUI::CWidget* mNative;
    GUI::CLightWidget* mLight;
    std::string mName;
    int mPriority = -1;
    // Starts at neither 0 nor 1, so a skin that sets full opacity or none leaves a visible change.
    double mOpacity = 0.25;
    /** Sees every opacity the skin sets. */
    std::function<void(double)> mOnOpacity;
    const DataModel::Objects::IConstAction* mAction = nullptr;
    std::unique_ptr<const DataModel::Objects::IConstAction> mOwnedAction;
    std::unique_ptr<Graphics::I2DGraphics> mBackground;
    Core::CEventProvider mLoadedChanged;
};

} // namespace Velmor::AppEngine::Testing
