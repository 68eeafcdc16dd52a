/*
 * Shows a file chooser drawn through the GUI backend and blocks the calling thread until it is
 * answered. Each call builds a fresh session, which opens the window, takes the modal input and
 * runs the thread's current run loop until a flag says it is done. Input changes the chooser model
 * or the name field, the two are brought into step, and the window is painted again. The model
 * decides whether there is a path to answer with; the session returns it with true, or an empty
 * path with false.
 */
#include "Velmor/GUI/Dialogs/CFileChooserWindow.h"

#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/GUI/Dialogs/CFileChooserModel.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/Widgets/CTextEditBox.h"
#include "Velmor/GUI/Widgets/ControlPainter.h"

#include <algorithm>

namespace Velmor::GUI::Dialogs
{

namespace
{
using Widgets::ControlPainter::kListRowHeight;
constexpr int kPad = 16;
// Twelve rows plus one pixel above and below them; the click and scroll code divide by the row
// height and depend on this layout.
const SBackendRect kList{kPad, 40, CFileChooserWindow::kWidth - 2 * kPad, 12 * kListRowHeight + 2};
const SBackendRect kNameField{70, 330, CFileChooserWindow::kWidth - 70 - kPad, 26};
const SBackendRect kOk{CFileChooserWindow::kWidth - kPad - 90, 374, 90, 26};
const SBackendRect kCancel{CFileChooserWindow::kWidth - kPad - 190, 374, 90, 26};

bool Inside(const SBackendRect& rect, std::int32_t x, std::int32_t y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

Core::C2DRectangle ToRectangle(const SBackendRect& rect)
{
    return Core::C2DRectangle(rect.x, rect.y, rect.width, rect.height);
}

/** One run of the chooser window. */
class CChooserSession final : public IBackendInputSink
{
public:
    CChooserSession(IGUIBackend& backend, const SFileRequest& request)
        : mBackend(backend), mRequest(request), mModel(request), mNameText(mModel.GetName().c_str()),
          mName(mNameText, nullptr)
    {
    }

    bool Run(std::string& path)
    {
        CGUIRunLoop* loop = CGUIRunLoop::GetCurrent();
        if (loop == nullptr)
            return false;
        const SBackendRect screen = mBackend.GetScreenBounds();
        SBackendWindowParams params;
        // Centred across the screen, with a third of the spare height above and two thirds below:
        // 300 spare pixels put the window 100 down.
        params.frame = {screen.x + (screen.width - CFileChooserWindow::kWidth) / 2,
                        screen.y + (screen.height - CFileChooserWindow::kHeight) / 3, CFileChooserWindow::kWidth,
                        CFileChooserWindow::kHeight};
        params.title = !mRequest.title.empty()                       ? mRequest.title
                       : mRequest.kind == SFileRequest::EKind::kSave   ? "Save"
                       : mRequest.kind == SFileRequest::EKind::kFolder ? "Choose a Folder"
                                                                       : "Open";
        params.type = 1;
        params.styleMask = 1 | 2;
        mWindow = mBackend.CreateWindow(params);
        if (mWindow == 0)
            return false;
        {
            CModalInputScope scope(mBackend, *this, *loop);
            mBackend.ShowWindow(mWindow, true);
            mBackend.FocusWindow(mWindow);
            mName.OnFocusGained();
            Draw();
            loop->RunUntil([this] { return mDone; });
            mName.OnFocusLost();
        }
        mBackend.DestroyWindow(mWindow);
        path = mAnswer;
        return mAnswered;
    }

private:
    void Answer(bool ok)
    {
        std::string path;
        // OK without an answer from the model keeps the window open; Cancel never asks the model.
        if (ok && !mModel.GetAnswer(path))
            return;
        mAnswered = ok;
        mAnswer = path;
        mDone = true;
    }

    void Activate()
    {
        std::string path;
        // True means the model has a final path. Otherwise its list or name may have changed,
        // which Follow carries over to the field and the scroll position.
        if (mModel.Activate(path))
        {
            mAnswered = true;
            mAnswer = path;
            mDone = true;
        }
        Follow();
    }

    /** The name field shows the model's name after the list changed it. */
    void Follow()
    {
        if (mModel.GetName() != mName.GetText())
            mNameText.SetValue(mModel.GetName().c_str());
        const int visible = kList.height / kListRowHeight;
        // Scrolls just enough to keep the selected row among the 12 visible: selecting row 15 with
        // mFirst 0 moves mFirst to 4, selecting row 2 with mFirst 4 moves it to 2.
        if (mModel.GetSelected() >= 0)
            mFirst = std::clamp(mFirst, mModel.GetSelected() - visible + 1, mModel.GetSelected());
        else
            mFirst = 0;
    }

    void OnBackendInput(const SBackendInput& input) override
    {
        if (input.window != mWindow || mDone)
            return;
        switch (input.kind)
        {
            case EBackendInput::kKeyDown:
                if (input.key == Keys::kVirtualKeyArrowDown || input.key == Keys::kVirtualKeyArrowUp)
                {
                    mModel.Move(input.key == Keys::kVirtualKeyArrowDown ? 1 : -1);
                    Follow();
                }
                else if (input.key == Keys::kVirtualKeyEnter)
                    Activate();
                else if (input.key == Keys::kVirtualKeyEsc)
                    mDone = true;
                else if (input.key == Keys::kVirtualKeyBackspace && mName.GetText().empty())
                {
                    // With text in the field this test fails, and Backspace goes on to the field
                    // as an ordinary editing key.
                    mModel.GoUp();
                    Follow();
                }
                else if (mName.OnKeyDown(input.key, input.characters, input.modifiers))
                    mModel.SetName(mName.GetText());
                break;
            case EBackendInput::kButtonDown:
                if (input.button == 0 && Inside(kList, input.x, input.y))
                {
                    // Takes off the pixel above the first row, then counts whole rows from the
                    // first shown one: with mFirst 4, a click inside the third shown row gives row
                    // 6.
                    const int row = mFirst + (input.y - kList.y - 1) / kListRowHeight;
                    // A second click on the selected row within 500 ms activates it: clicks at
                    // 1000 and 1400 do, clicks at 1000 and 1600 only select it again.
                    if (row == mModel.GetSelected() && input.timeMs - mLastClick <= 500)
                        Activate();
                    else
                    {
                        mModel.Select(row);
                        Follow();
                    }
                    mLastClick = input.timeMs;
                }
                break;
            case EBackendInput::kButtonUp:
                if (input.button == 0 && Inside(kOk, input.x, input.y))
                    Answer(true);
                else if (input.button == 0 && Inside(kCancel, input.x, input.y))
                    Answer(false);
                break;
            case EBackendInput::kCloseRequest: mDone = true; break;
            default: break;
        }
        if (!mDone)
            Draw();
    }

    void Draw()
    {
        std::vector<std::string> rows;
        for (const CFileChooserModel::SEntry& entry : mModel.GetEntries())
            rows.push_back(entry.folder ? entry.name + "/" : entry.name);
        PaintWindow(mBackend, mWindow, [&](Graphics::IDrawSurface& surface) {
            using namespace Widgets::ControlPainter;
            PaintWindowBackground(surface,
                                  Core::C2DRectangle(0, 0, CFileChooserWindow::kWidth, CFileChooserWindow::kHeight));
            PaintLabel(surface, Core::C2DRectangle(kPad, 10, CFileChooserWindow::kWidth - 2 * kPad, 22),
                       mModel.GetFolder().c_str(), true);
            PaintList(surface, ToRectangle(kList), rows, mModel.GetSelected(), mFirst);
            PaintLabel(surface, Core::C2DRectangle(kPad, kNameField.y, 50, kNameField.height), "Name:", false);
            PaintTextField(surface, ToRectangle(kNameField), mName, true);
            PaintButton(surface, ToRectangle(kCancel), "Cancel", false, false, true);
            PaintButton(surface, ToRectangle(kOk), "OK", false, true, true);
        });
    }

    IGUIBackend& mBackend;
    SFileRequest mRequest;
    // Members are built in declaration order: mNameText reads its text from mModel and mName is
    // built on mNameText, so these three must stay in this sequence.
    CFileChooserModel mModel;
    DataModel::CCaptureText mNameText;
    Widgets::CTextEditBox mName;
    BackendWindow mWindow = 0;
    int mFirst = 0;
    // Far enough back that a first click at time 0 comes 1000 ms later and does not count as a
    // double click.
    std::int64_t mLastClick = -1000;
    bool mDone = false;
    bool mAnswered = false;
    std::string mAnswer;
};
} // namespace

// The parent window is not used. The path is cleared first, so it is empty on each way of failing.
bool CFileChooserWindow::Choose(BackendWindow, const SFileRequest& request, std::string& path)
{
    path.clear();
    if (!mBackend.Connect())
        return false;
    CChooserSession session(mBackend, request);
    return session.Run(path);
}

} // namespace Velmor::GUI::Dialogs
