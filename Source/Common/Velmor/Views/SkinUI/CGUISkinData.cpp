/*
 * Keeps what a loaded skin has built and takes it down in a fixed order. The Add methods fill
 * registries while the skin is built; Close runs the close commands, Disconnect cuts the links to
 * parents, capture sources and the model, and Unload does both before it deletes the objects.
 * Alongside, the gestures of the registered capture sources are merged by one counter into a
 * single begin and end event.
 */
#include "Velmor/Views/SkinUI/CGUISkinData.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Layout/ILayoutCell.h"
#include "Velmor/Layout/ITableLayoutRow.h"

#include <algorithm>

namespace Velmor::AppEngine
{

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                           DataModel::Objects::ICustomPropertyInitFactory* persistencyPolicy, Core::IMessageLog* log)
    : mModel(timerProvider, threadInvoker, persistencyPolicy, log)
{
}

CGUISkinData::~CGUISkinData()
{
    Unload();
}

// A parent of another type counts as none, like null. With a parent, this list takes over its
// enabled state and becomes its child; without one, it executes itself if it is already enabled.
void CGUISkinData::SetParentWidgetOpenList(ISkinWidgetOpenList* parent)
{
    auto* parentList = dynamic_cast<CWidgetOpenList*>(parent);
    if (parentList != nullptr)
    {
        mOpenList.SetEnabled(parentList->IsEnabled());
        mParentOpenList = parentList;
        parentList->AddChildList(&mOpenList);
        return;
    }
    mParentOpenList = nullptr;
    if (mOpenList.IsEnabled())
        mOpenList.Execute();
}

// From here on the data owns the cell: Unload deletes it, newest first.
void CGUISkinData::AddRootCell(Layout::ILayoutCell* cell)
{
    if (cell != nullptr)
        mRootCells.push_back(cell);
}

void CGUISkinData::AddTableRow(Layout::ITableLayoutRow* row)
{
    if (row != nullptr)
        mTableRows.push_back(row);
}

void CGUISkinData::AddLightWidget(GUI::CLightWidget* widget)
{
    if (widget != nullptr)
        mLightWidgets.push_back(widget);
}

void CGUISkinData::AddWidget(GUI::CWidget* widget)
{
    if (widget != nullptr)
        mWidgets.push_back(widget);
}

void CGUISkinData::AddDisconnectCommand(Core::ICommand* command)
{
    if (command != nullptr)
        mDisconnectCommands.emplace_back(command);
}

void CGUISkinData::AddCloseCommand(Core::ICommand* command)
{
    if (command != nullptr)
        mCloseCommands.emplace_back(command);
}

void CGUISkinData::AddFontFile(const std::string& path)
{
    if (!path.empty())
        mFontFiles.push_back(path);
}

void CGUISkinData::AddCapture(const Core::IConstCapture* capture)
{
    // Listening to itself, one BeginCapture would raise the count to 2 and its EndCapture leave it
    // at 1, so the end event would never fire.
    if (capture == nullptr || capture == this)
        return;
    // The events are the source's own; listening changes nothing it answers.
    auto* source = const_cast<Core::IConstCapture*>(capture);
    mCaptureSources.push_back(capture);
    source->GetBeginCaptureEventProvider()->AddListener(mSourceBegan);
    source->GetEndCaptureEventProvider()->AddListener(mSourceEnded);
}

void CGUISkinData::RemoveCapture(const Core::IConstCapture* capture)
{
    // A source registered twice has two entries; both go here, and its listeners are purged once.
    const auto first = std::remove(mCaptureSources.begin(), mCaptureSources.end(), capture);
    if (first == mCaptureSources.end())
        return;
    mCaptureSources.erase(first, mCaptureSources.end());
    ForgetCaptureSource(capture);
}

// The source must still be alive: its event providers and its capturing state are used here.
void CGUISkinData::ForgetCaptureSource(const Core::IConstCapture* capture)
{
    auto* source = const_cast<Core::IConstCapture*>(capture);
    source->GetBeginCaptureEventProvider()->PurgeListener(&mSourceBegan);
    source->GetEndCaptureEventProvider()->PurgeListener(&mSourceEnded);
    // A gesture cut off by the removal would otherwise keep the skin capturing for good.
    if (source->IsCapturing())
        EndCapture();
}

void CGUISkinData::BeginCapture()
{
    // With two overlapping gestures the count runs 0, 1, 2, 1, 0: the begin event fires at the
    // first step, the end event at the last.
    if (mCaptureCount++ == 0)
        mBeginCapture.Notify();
}

void CGUISkinData::EndCapture()
{
    // An end without a counted begin, as from a source that was already capturing when it was
    // added, is ignored.
    if (mCaptureCount <= 0)
        return;
    if (--mCaptureCount == 0)
        mEndCapture.Notify();
}

void CGUISkinData::SetLoaded(bool loaded)
{
    if (loaded == mLoaded)
        return;
    mLoaded = loaded;
    mLoadedChanged.Notify();
}

void CGUISkinData::Close()
{
    // A close command may register another (a tooltip shown by a window's close): index, not iterators.
    for (std::size_t i = 0; i < mCloseCommands.size(); ++i)
        mCloseCommands[i]->Execute();
}

void CGUISkinData::Disconnect()
{
    std::vector<const Core::IConstCapture*> sources;
    // The member list is emptied before the sources are forgotten, because forgetting one can fire
    // the end event, and a listener that calls RemoveCapture must not change the list being
    // walked.
    sources.swap(mCaptureSources);
    // Sorting brings duplicates together for unique; a source forgotten twice while capturing
    // would lower the count twice.
    std::sort(sources.begin(), sources.end(), std::less<>());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    for (const Core::IConstCapture* source : sources)
        ForgetCaptureSource(source);
    if (mParentOpenList != nullptr)
    {
        mParentOpenList->RemoveChildList(&mOpenList);
        mParentOpenList = nullptr;
    }
    mOpenList.Clear();
    mModel.DisconnectAll();
    SetLoaded(false);
    if (!mRootCells.empty())
    {
        // Two passes: layout is off in all root cells before the first one leaves its parent.
        for (Layout::ILayoutCell* cell : mRootCells)
            cell->SetLayoutEnabled(false, false);
        for (Layout::ILayoutCell* cell : mRootCells)
            cell->RemoveFromParent();
    }
    for (GUI::CLightWidget* widget : mLightWidgets)
        if (widget->GetParent() != nullptr)
            widget->SetParent(nullptr, false, nullptr);
    std::vector<std::unique_ptr<Core::ICommand>> commands;
    // Swapped out first, so that each command runs once and one registered meanwhile does not
    // disturb the loop; they are deleted when this method returns.
    commands.swap(mDisconnectCommands);
    for (const auto& command : commands)
        command->Execute();
}

void CGUISkinData::Unload()
{
    Close();
    Disconnect();
    mModel.Clear();
    // Cells refer to their widgets: the innermost cells go first, the widgets after them.
    while (!mRootCells.empty())
    {
        delete mRootCells.back();
        mRootCells.pop_back();
    }
    while (!mTableRows.empty())
    {
        mTableRows.back()->Remove();
        mTableRows.pop_back();
    }
    // A native widget may be a window's content: it goes before the window (a close command).
    while (!mWidgets.empty())
    {
        delete mWidgets.back();
        mWidgets.pop_back();
    }
    while (!mCloseCommands.empty())
        mCloseCommands.pop_back();
    while (!mLightWidgets.empty())
    {
        delete mLightWidgets.back();
        mLightWidgets.pop_back();
    }
    // One withdrawal per registration: a file that another skin registered as well stays with it.
    for (const std::string& path : mFontFiles)
        Graphics::UnregisterFontFile(path.c_str());
    mFontFiles.clear();
}

std::size_t CGUISkinData::GetRegisteredCount() const
{
    // Capture sources are left out, as the skin listens to them but does not own them.
    return mCloseCommands.size() + mLightWidgets.size() + mWidgets.size() + mFontFiles.size() + mRootCells.size() + mTableRows.size() +
           mDisconnectCommands.size() + mOpenList.GetCount();
}

} // namespace Velmor::AppEngine
