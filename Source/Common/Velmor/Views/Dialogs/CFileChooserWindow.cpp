/*
 * Runs the chooser as a single backend window without child widgets: fixed rectangles serve both
 * for painting and for finding what was pressed. A session owns the window, turns each input into
 * calls on the model, copies the model's name back into the edit box and repaints until it is
 * done. Choose keeps the session on the stack and loops until then; ChooseAsync keeps it in the
 * chooser and delivers the answer through a posted loop item. A life token ties that item to the
 * chooser, so an answer is dropped once the chooser is gone or the request forgotten.
 */
#include "Velmor/Views/Dialogs/CFileChooserWindow.h"

#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/Views/Dialogs/CFileChooserModel.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <algorithm>

namespace Velmor::GUI::Dialogs
{

namespace
{
using Widgets::ControlPainter::kListRowHeight;
constexpr int kPad = 16;
constexpr int kPlacesWidth = 140;
// Twelve rows and one pixel of border above and below; the row calculations subtract the upper
// one.
const SBackendRect kPlaces{kPad, 40, kPlacesWidth, 12 * kListRowHeight + 2};
// Starts at 16 + 140 + 10 = 166 and is 182 narrower than the window, which leaves 16 at the right
// edge.
const SBackendRect kList{kPad + kPlacesWidth + 10, 40, CFileChooserWindow::kWidth - 2 * kPad - kPlacesWidth - 10,
                         12 * kListRowHeight + 2};
const SBackendRect kNameField{70, 330, CFileChooserWindow::kWidth - 70 - kPad, 26};
const SBackendRect kOk{CFileChooserWindow::kWidth - kPad - 90, 374, 90, 26};
// Its right edge is at kWidth - 116 and the OK button starts at kWidth - 106, so 10 pixels lie
// between them.
const SBackendRect kCancel{CFileChooserWindow::kWidth - kPad - 190, 374, 90, 26};

bool Inside(const SBackendRect& rect, std::int32_t x, std::int32_t y)
{
    // The right and bottom edges are outside, so rectangles that touch never both claim a point.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

Core::C2DRectangle ToRectangle(const SBackendRect& rect)
{
    return Core::C2DRectangle(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

/** One run of the chooser window. */
class CFileChooserWindow::CChooserSession final : public IBackendInputSink
{
public:
    CChooserSession(IGUIBackend& backend, const SFileRequest& request)
        : mBackend(backend), mRequest(request), mModel(request), mNameText(mModel.GetName().c_str()),
          mName(mNameText, nullptr)
    {
    }

    // Closing here lets a session be dropped while its window is still up, as Forget does.
    ~CChooserSession() override { Close(); }

    /** Shows the window, modal by input, transient for the top-level window holding parent
        and centred on it; false without a loop or a window. */
    bool Open(BackendWindow parent)
    {
        mLoop = CGUIRunLoop::GetCurrent();
        if (mLoop == nullptr)
            return false;
        // The screen is the frame to centre in unless there is an owner.
        SBackendRect around = mBackend.GetScreenBounds();
        const BackendWindow owner = parent != 0 ? mBackend.GetTopLevelWindow(parent, around) : 0;
        SBackendWindowParams params;
        // With an owner the free height is halved, otherwise a third of it goes above: on a screen
        // 300 pixels taller than the window that leaves 100 above it.
        params.frame = {around.x + (around.width - CFileChooserWindow::kWidth) / 2,
                        around.y + (around.height - CFileChooserWindow::kHeight) / (owner != 0 ? 2 : 3),
                        CFileChooserWindow::kWidth, CFileChooserWindow::kHeight};
        params.title = !mRequest.title.empty()                       ? mRequest.title
                       : mRequest.kind == SFileRequest::EKind::kSave   ? "Save"
                       : mRequest.kind == SFileRequest::EKind::kFolder ? "Choose a Folder"
                                                                       : "Open";
        params.type = 1;
        params.styleMask = 1 | 2;
        params.owner = owner;
        mWindow = mBackend.CreateWindow(params);
        if (mWindow == 0)
            return false;
        mScope = std::make_unique<CModalInputScope>(mBackend, *this, *mLoop);
        mBackend.ShowWindow(mWindow, true);
        mBackend.FocusWindow(mWindow);
        // The name field has the focus for the whole life of the window, so typing works without a
        // click.
        mName.OnFocusGained();
        Draw();
        return true;
    }

    /** Takes the window and the input scope down. */
    void Close()
    {
        // Run, the input handler and the destructor can all get here; after the first call mWindow
        // is 0 and the rest do nothing.
        if (mWindow == 0)
            return;
        mName.OnFocusLost();
        // The input scope ends before the window it works for is destroyed.
        mScope.reset();
        mBackend.DestroyWindow(mWindow);
        mWindow = 0;
    }

    bool Run(BackendWindow parent, std::string& path)
    {
        if (!Open(parent))
            return false;
        // The loop handles input until some handler sets mDone. The answer stays in the members,
        // so it can be read after Close.
        mLoop->RunUntil([this] { return mDone; });
        Close();
        path = mAnswer;
        return mAnswered;
    }

    /** Called with the answer once the session closed (from its input). */
    void SetOnDone(std::function<void(bool, const std::string&)> onDone) { mOnDone = std::move(onDone); }

private:
    void Answer(bool ok)
    {
        std::string path;
        // OK without a usable name does nothing: mDone stays false and the window stays open.
        if (ok && !mModel.GetAnswer(path))
            return;
        mAnswered = ok;
        mAnswer = path;
        mDone = true;
    }

    void Activate()
    {
        std::string path;
        // False means that a folder was tried or that there is nothing to answer; either way the
        // window goes on and the field and the scroll position are brought up to date.
        if (mModel.Activate(path))
        {
            mAnswered = true;
            mAnswer = path;
            mDone = true;
        }
        Follow();
    }

    /** The list's rows: ".." first where there is a folder above. */
    int ParentRows() const { return mModel.HasParent() ? 1 : 0; }

    /** The name field shows the model's name after the list changed it. */
    void Follow()
    {
        // Set only when the texts differ, so moving onto a folder, which leaves the model's name
        // as it is, does not touch the edit box.
        if (mModel.GetName() != mName.GetText())
            mNameText.SetValue(mModel.GetName().c_str());
        const int visible = kList.height / kListRowHeight;
        if (mModel.GetSelected() >= 0)
        {
            const int row = mModel.GetSelected() + ParentRows();
            // Scrolls just far enough to show the selected row. With 12 visible rows, row 20 moves
            // mFirst from 0 to 9, making it the last line; going back to row 5 then moves mFirst
            // to 5.
            mFirst = std::clamp(mFirst, row - visible + 1, row);
        }
        else
            mFirst = 0;
    }

    void OnListPress(const SBackendInput& input)
    {
        // Takes off the border and adds the rows scrolled away: with mFirst at 9, a press on the
        // third visible line is row 11. A press on the upper border divides -1 by the row height,
        // which truncates to 0 and hits the first line.
        const int row = mFirst + (input.y - kList.y - 1) / kListRowHeight;
        if (row < ParentRows())
        {
            mModel.GoUp();
            // Puts the last click far enough back that the next press cannot count as the second
            // half of a double click.
            mLastClick = -1000;
        }
        else if (const int entry = row - ParentRows();
                 entry == mModel.GetSelected() && entry >= 0 && input.timeMs - mLastClick <= 500)
        {
            // A second press on the selected entry within 500 ms activates it: presses at 2000 and
            // 2400 do, while one at 2600 would only select again and start a new pair.
            mLastClick = -1000;
            Activate();
            return;
        }
        else
        {
            // A press below the last entry gives an index past the end, which the model turns into
            // no selection.
            mModel.Select(entry);
            mLastClick = input.timeMs;
        }
        Follow();
    }

    std::size_t NameOffsetAt(std::int32_t x) const
    {
        // The offset comes from the painter that also draws the field, so a press lands on the
        // character seen there.
        return Widgets::ControlPainter::GetTextFieldOffset(ToRectangle(kNameField), mName, x);
    }

    void OnBackendInput(const SBackendInput& input) override
    {
        // Once done, input still arriving must not change the answer before the loop notices
        // mDone.
        if (input.window != mWindow || mDone)
            return;
        switch (input.kind)
        {
            case EBackendInput::kKeyDown:
                if (input.key == Keys::kVirtualKeyArrowDown || input.key == Keys::kVirtualKeyArrowUp)
                {
                    // The arrow keys move through the list although the name field has the focus.
                    mModel.Move(input.key == Keys::kVirtualKeyArrowDown ? 1 : -1);
                    Follow();
                }
                else if (input.key == Keys::kVirtualKeyEnter)
                    Activate();
                else if (input.key == Keys::kVirtualKeyEsc)
                    mDone = true;
                else if (input.key == Keys::kVirtualKeyBackspace && mName.GetText().empty())
                {
                    // Backspace goes up a folder only when there is nothing left to delete. This
                    // is tested before the edit box gets the key, which would otherwise take it.
                    mModel.GoUp();
                    Follow();
                }
                else if (mName.OnEditKey(input.editKey, input.modifiers))
                    break;
                else if (mName.OnKeyDown(input.key, input.characters, input.modifiers))
                    mModel.SetName(mName.GetText());
                break;
            case EBackendInput::kButtonDown:
                // A press of any button ends a running text selection; only a left press in the
                // name field starts one again.
                mSelectingName = false;
                if (input.button != 0)
                    break;
                if (Inside(kList, input.x, input.y))
                    OnListPress(input);
                else if (Inside(kPlaces, input.x, input.y))
                {
                    // This list does not scroll, so the line is the index itself; a line without a
                    // place is refused by OpenPlace and nothing changes.
                    if (mModel.OpenPlace((input.y - kPlaces.y - 1) / kListRowHeight))
                        Follow();
                }
                else if (Inside(kNameField, input.x, input.y))
                {
                    mName.OnPress(NameOffsetAt(input.x), input.timeMs, (input.modifiers & kBackendModifierShift) != 0);
                    mSelectingName = true;
                }
                break;
            case EBackendInput::kMotion:
                // Dragging goes on outside the field as long as the press began in it. The button
                // state is tested too, so a release that never arrived still ends it.
                if (mSelectingName && (input.buttons & kBackendButtonLeft) != 0)
                    mName.OnDrag(NameOffsetAt(input.x));
                break;
            case EBackendInput::kButtonUp:
                mSelectingName = false;
                if (input.button == 0 && Inside(kOk, input.x, input.y))
                    Answer(true);
                else if (input.button == 0 && Inside(kCancel, input.x, input.y))
                    Answer(false);
                break;
            // Like Escape, this leaves mAnswered false and mAnswer empty, which is the answer of a
            // cancelled chooser.
            case EBackendInput::kCloseRequest: mDone = true; break;
            default: break;
        }
        // There is no tracking of what changed: each input that leaves the window open repaints
        // all of it.
        if (!mDone)
        {
            Draw();
            return;
        }
        if (!mOnDone)
            return; // Run's loop ends
        // The window and the input scope are gone before the callback runs. The callback is a
        // member of this session and is called from its handler, so it must not delete the session
        // directly.
        Close();
        mOnDone(mAnswered, mAnswer);
    }

    void Draw()
    {
        std::vector<std::string> places;
        for (const SFilePlace& place : mModel.GetPlaces())
            places.push_back(place.name);
        // The rows have to follow the numbering of ParentRows: ".." is row 0 when present, which
        // moves entry 0 to row 1. The slash after a folder is for display only and is not in the
        // model.
        std::vector<std::string> rows;
        if (mModel.HasParent())
            rows.emplace_back("..");
        for (const CFileChooserModel::SEntry& entry : mModel.GetEntries())
            rows.push_back(entry.folder ? entry.name + "/" : entry.name);
        PaintWindow(mBackend, mWindow, [&](Graphics::IDrawSurface& surface) {
            using namespace Widgets::ControlPainter;
            PaintWindowBackground(surface,
                                  Core::C2DRectangle(0, 0, CFileChooserWindow::kWidth, CFileChooserWindow::kHeight));
            PaintLabel(surface, Core::C2DRectangle(kPad, 10, CFileChooserWindow::kWidth - 2 * kPad, 22),
                       mModel.GetFolder().c_str(), true);
            PaintList(surface, ToRectangle(kPlaces), places, mModel.GetCurrentPlace(), 0);
            PaintList(surface, ToRectangle(kList), rows,
                      mModel.GetSelected() >= 0 ? mModel.GetSelected() + ParentRows() : -1, mFirst);
            PaintLabel(surface, Core::C2DRectangle(kPad, kNameField.y, 50, kNameField.height), "Name:", false);
            PaintTextField(surface, ToRectangle(kNameField), mName, true);
            PaintButton(surface, ToRectangle(kCancel), "Cancel", false, false, true);
            PaintButton(surface, ToRectangle(kOk), "OK", false, true, true);
        });
    }

    IGUIBackend& mBackend;
    CGUIRunLoop* mLoop = nullptr;
    std::unique_ptr<CModalInputScope> mScope;
    std::function<void(bool, const std::string&)> mOnDone;
    // The order of these members matters: the model is built from the request, the text from the
    // model's name and the edit box on that text.
    SFileRequest mRequest;
    CFileChooserModel mModel;
    DataModel::CCaptureText mNameText;
    Widgets::CTextEditBox mName;
    BackendWindow mWindow = 0;
    // The first visible row, counted with the ".." row and not as an index of the entries.
    int mFirst = 0;
    std::int64_t mLastClick = -1000;
    bool mSelectingName = false;
    bool mDone = false;
    bool mAnswered = false;
    std::string mAnswer;
};

CFileChooserWindow::CFileChooserWindow(const CGUIContext& context) : mBackend(context.GetBackend()) {}

// Defined here because the session type is complete only in this file, and deleting it through its
// smart pointer needs that.
CFileChooserWindow::~CFileChooserWindow() = default;

bool CFileChooserWindow::Choose(BackendWindow parent, const SFileRequest& request, std::string& path)
{
    // Cleared first, so a failure to connect or to open leaves an empty path and not the caller's
    // old one.
    path.clear();
    if (!mBackend.Connect())
        return false;
    CChooserSession session(mBackend, request);
    return session.Run(parent, path);
}

void CFileChooserWindow::ChooseAsync(BackendWindow parent, const SFileRequest& request, FChosen onChosen)
{
    // One session at a time: a further request is turned down at once, and its callback runs
    // before this call returns.
    if (mSession != nullptr || !mBackend.Connect())
    {
        onChosen(false, {});
        return;
    }
    mSession = std::make_unique<CChooserSession>(mBackend, request);
    mParent = parent;
    // The answer goes out on the next turn, when the session's input has been handled and it may
    // be deleted; nothing once the chooser went.
    mSession->SetOnDone([this, onChosen](bool ok, const std::string& path) {
        struct CAnswered final : CRunLoopItem
        {
            void Run() override
            {
                // The token is tested before the raw chooser pointer is used, as the chooser may
                // have been destroyed since the item was posted.
                if (life.expired())
                    return;
                // The session goes before the callback is called, so the callback can start the
                // next chooser.
                chooser->mSession.reset();
                onChosen(ok, path);
            }
            std::weak_ptr<char> life;
            CFileChooserWindow* chooser;
            FChosen onChosen;
            bool ok;
            std::string path;
        };
        auto answered = std::make_unique<CAnswered>();
        answered->life = mLifeToken;
        answered->chooser = this;
        answered->onChosen = onChosen;
        answered->ok = ok;
        answered->path = path;
        // Without a loop that takes the item, the caller is still told, with a plain refusal.
        if (CGUIRunLoop* loop = CGUIRunLoop::GetCurrent(); loop == nullptr || !loop->Post(std::move(answered)))
            onChosen(false, {});
    });
    if (!mSession->Open(parent))
    {
        mSession.reset();
        onChosen(false, {});
    }
}

void CFileChooserWindow::Forget(BackendWindow parent)
{
    // Only the window that the session was opened for ends it; a session opened without a parent
    // is not ended here.
    if (mSession == nullptr || parent == 0 || parent != mParent)
        return;
    // Destroying the session takes its window down, and the waiting callback is never called.
    mSession.reset();
    // An answer already posted finds the token gone.
    mLifeToken = std::make_shared<char>(0);
}

} // namespace Velmor::GUI::Dialogs
