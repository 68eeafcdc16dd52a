/*
 * Lays out, shows and answers a message box in a window of its own, and keeps the boxes shown
 * without waiting. The constructor breaks the text and fixes the height; Open creates the window,
 * takes the input and starts the timer; a click, a key, the close box or the timer then ends in
 * Answer, which closes the window. Run waits for that in a nested loop, while a box with a
 * callback posts its answer to the run loop, so that the callback may delete the box. The
 * presenter owns such boxes in mOpen until that callback runs or their backend is forgotten.
 */
#include "Velmor/Views/Dialogs/CMessageBoxWindow.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <algorithm>

namespace Velmor::GUI::Dialogs
{

namespace
{
constexpr int kBoxMargin = 18;
constexpr int kBoxLineHeight = 18;
// Counted in characters, not measured: 58 of them share the 404 pixels between the margins, about
// 7 pixels each.
constexpr std::size_t kLineCharacters = 58;
constexpr std::size_t kMaxLines = 30;
} // namespace

CMessageBoxWindow::CMessageBoxWindow(const CGUIContext& context, const SBackendMessageBox& box)
    : mBackend(context.GetBackend()), mBox(box)
{
    if (mBox.buttons.empty())
        mBox.buttons = {"OK"};
    // Four buttons take 4 * 90 + 3 * 10 = 390 of the 404 pixels between the margins; a fifth would
    // start left of the window.
    if (mBox.buttons.size() > 4)
        mBox.buttons.resize(4);
    mLines = BreakLines(mBox.text, kLineCharacters);
    if (mLines.size() > kMaxLines)
    {
        mLines.resize(kMaxLines);
        mLines.back() += " \xE2\x80\xA6";
    }
    // Adds up the rows that Draw walks through, so both must change together. It comes to 106 + 18
    // per line: 124 for one line, 646 for the full 30. Empty text still counts as one line.
    mHeight = kBoxMargin + kBoxLineHeight + 8 + static_cast<int>(mLines.size()) * kBoxLineHeight + kBoxMargin + kButtonHeight + kBoxMargin;
}

// Splits at line feeds first and then wraps each paragraph; an empty paragraph keeps its blank
// line. The width must be at least 1, or a cut at 0 would remove nothing and the loop would not
// end.
std::vector<std::string> CMessageBoxWindow::BreakLines(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (paragraph.empty())
            lines.push_back("");
        // Breaks at the last space within the width, counting characters, not bytes.
        while (!paragraph.empty())
        {
            std::size_t characters = 0;
            std::size_t cut = paragraph.size();
            std::size_t lastSpace = std::string::npos;
            for (std::size_t i = 0; i < paragraph.size(); ++i)
            {
                // Bytes of the form 10xxxxxx continue a UTF-8 character. Skipping them counts each
                // character once and keeps a cut from landing inside one.
                if ((static_cast<unsigned char>(paragraph[i]) & 0xC0) == 0x80)
                    continue;
                if (characters == width)
                {
                    // A space right after a full line is the best break: "hello world" at width 5
                    // gives "hello" and "world", with nothing cut off.
                    if (paragraph[i] == ' ')
                        lastSpace = i;
                    // A word longer than the width is cut hard at i. A space at index 0 is no
                    // break, as it would only produce an empty line.
                    cut = lastSpace != std::string::npos && lastSpace > 0 ? lastSpace : i;
                    break;
                }
                if (paragraph[i] == ' ')
                    lastSpace = i;
                ++characters;
            }
            lines.push_back(paragraph.substr(0, cut));
            // The space at the break is dropped, so the next line does not start with it.
            paragraph.erase(0, cut < paragraph.size() && paragraph[cut] == ' ' ? cut + 1 : cut);
        }
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

SBackendRect CMessageBoxWindow::GetButtonRect(int index) const
{
    // Counts from the right edge: button 0 starts at 440 - 18 - 90 = 332, button 1 at 232. Draw
    // and the click test both use this, so what is seen is what can be hit.
    const int x = kWidth - kBoxMargin - (index + 1) * kButtonWidth - index * 10;
    return SBackendRect{x, mHeight - kBoxMargin - kButtonHeight, kButtonWidth, kButtonHeight};
}

void CMessageBoxWindow::Draw()
{
    PaintWindow(mBackend, mWindow, [this](Graphics::IDrawSurface& surface) {
        using namespace Widgets::ControlPainter;
        PaintWindowBackground(surface, Core::C2DRectangle(0, 0, kWidth, mHeight));
        PaintLabel(surface, Core::C2DRectangle(kBoxMargin, kBoxMargin, kWidth - 2 * kBoxMargin, kBoxLineHeight), mBox.title.c_str(),
                   true);
        int y = kBoxMargin + kBoxLineHeight + 8;
        for (const std::string& line : mLines)
        {
            PaintLabel(surface, Core::C2DRectangle(kBoxMargin, y, kWidth - 2 * kBoxMargin, kBoxLineHeight), line.c_str(), false);
            y += kBoxLineHeight;
        }
        for (std::size_t i = 0; i < mBox.buttons.size(); ++i)
        {
            const SBackendRect rect = GetButtonRect(static_cast<int>(i));
            PaintButton(surface, Core::C2DRectangle(rect.x, rect.y, rect.width, rect.height), mBox.buttons[i].c_str(), false,
                        i == 0, true);
        }
    });
}

CMessageBoxWindow::~CMessageBoxWindow()
{
    // The callback is dropped before closing, so a box deleted while open never answers.
    mOnAnswer = nullptr;
    Close();
}

bool CMessageBoxWindow::Open(std::function<void(std::int32_t)> onAnswer)
{
    CGUIRunLoop* loop = CGUIRunLoop::GetCurrent();
    // A box that is already open refuses a second Open and keeps its first callback.
    if (loop == nullptr || mWindow != 0)
        return false;
    const SBackendRect screen = mBackend.GetScreenBounds();
    SBackendWindowParams params;
    // Centred across, with a third of the free height above: on a 1920 x 1080 screen a box 124
    // high lies at 740, 318.
    params.frame = {screen.x + (screen.width - kWidth) / 2, screen.y + (screen.height - mHeight) / 3, kWidth, mHeight};
    params.title = mBox.title;
    params.type = 1;
    params.styleMask = 1 | 2; // titled, closable
    params.onTop = true;
    mWindow = mBackend.CreateWindow(params);
    // Nothing has been stored or started yet, so a failed Open needs no undoing; the callback will
    // not run, and the caller has to deal with the false.
    if (mWindow == 0)
        return false;
    mLoop = loop;
    mDone = false;
    mAnswer = -1;
    mOnAnswer = std::move(onAnswer);
    mScope = std::make_unique<CModalInputScope>(mBackend, static_cast<IBackendInputSink&>(*this), *loop);
    mBackend.ShowWindow(mWindow, true);
    mBackend.FocusWindow(mWindow);
    Draw();
    struct CTimeout final : Core::ICommand
    {
        explicit CTimeout(CMessageBoxWindow& box) : box(box) {}
        void Execute() override { box.Answer(-1); }
        CMessageBoxWindow& box;
    };
    if (mBox.timeoutSeconds >= 1)
    {
        // The box owns the command while the loop's timer only gets a pointer to it. Close removes
        // the timer but leaves the command alive, since Close may be running inside its Execute.
        mTimeout = std::make_unique<CTimeout>(*this);
        mTimer = loop->AddTimer(mBox.timeoutSeconds * 1000, mTimeout.get());
    }
    return true;
}

std::int32_t CMessageBoxWindow::Run()
{
    // Without a callback Answer posts nothing; setting mDone is what ends the loop below.
    if (!Open(nullptr))
        return -1;
    mLoop->RunUntil([this] { return mDone; });
    return mAnswer;
}

void CMessageBoxWindow::Close()
{
    // Does nothing the second time, so the destructor can call it after Answer did. The input
    // scope ends before the window it served is destroyed.
    if (mWindow == 0)
        return;
    if (mTimer != 0)
        mLoop->RemoveTimer(mTimer);
    mTimer = 0;
    mScope.reset();
    mBackend.DestroyWindow(mWindow);
    mWindow = 0;
}

void CMessageBoxWindow::Answer(std::int32_t answer)
{
    // The first answer wins; a timeout or key that comes after it changes nothing.
    if (mDone || mWindow == 0)
        return;
    mDone = true;
    mAnswer = answer;
    Close();
    // Moved into a local and then cleared, because a moved-from std::function is not sure to be
    // empty.
    std::function<void(std::int32_t)> onAnswer = std::move(mOnAnswer);
    mOnAnswer = nullptr;
    if (!onAnswer)
        return;
    // After the box's input has been handled, and not at all once the box is gone.
    struct CAnswered final : CRunLoopItem
    {
        CAnswered(std::weak_ptr<char> life, std::function<void(std::int32_t)> onAnswer, std::int32_t answer)
            : life(std::move(life)), onAnswer(std::move(onAnswer)), answer(answer)
        {
        }
        void Run() override
        {
            if (!life.expired())
                onAnswer(answer);
        }
        std::weak_ptr<char> life;
        std::function<void(std::int32_t)> onAnswer;
        std::int32_t answer;
    };
    // Posted rather than called, as Answer may be running inside the box's own input or timer
    // handler. The item holds only a weak reference to the life token, so deleting the box before
    // its turn silences it.
    mLoop->Post(std::make_unique<CAnswered>(mLifeToken, std::move(onAnswer), answer));
}

void CMessageBoxWindow::OnBackendInput(const SBackendInput& input)
{
    if (input.window != mWindow || mDone)
        return;
    switch (input.kind)
    {
        case EBackendInput::kButtonUp:
            for (std::size_t i = 0; i < mBox.buttons.size(); ++i)
            {
                const SBackendRect rect = GetButtonRect(static_cast<int>(i));
                // The right and bottom edges are outside: button 0 takes x from 332 to 421. The
                // answer is the index in mBox.buttons, so Enter, which answers 0, equals a click
                // on the rightmost button.
                if (input.button == 0 && input.x >= rect.x && input.y >= rect.y && input.x < rect.x + rect.width &&
                    input.y < rect.y + rect.height)
                {
                    Answer(static_cast<std::int32_t>(i));
                    return;
                }
            }
            break;
        case EBackendInput::kKeyDown:
            if (input.key == Keys::kVirtualKeyEnter)
                Answer(0);
            else if (input.key == Keys::kVirtualKeyEsc)
                Answer(-1);
            break;
        case EBackendInput::kCloseRequest: Answer(-1); break;
        case EBackendInput::kExpose: Draw(); break;
        default: break;
    }
}

std::int32_t CMessageBoxWindowPresenter::Show(IGUIBackend& backend, const SBackendMessageBox& box)
{
    CMessageBoxWindow window(backend, box);
    return window.Run();
}

void CMessageBoxWindowPresenter::ShowAsync(IGUIBackend& backend, const SBackendMessageBox& box,
                                           std::function<void(std::int32_t)> onAnswer)
{
    auto window = std::make_unique<CMessageBoxWindow>(backend, box);
    // The plain pointer stays valid when mOpen grows, since only the owning pointers move; the
    // callback uses it to find its entry again.
    CMessageBoxWindow* shown = window.get();
    mOpen.push_back(SOpen{&backend, std::move(window)});
    const bool opened = shown->Open([this, shown, onAnswer](std::int32_t answer) {
        // Runs from the loop, the box long closed: it may go now.
        auto found =
            std::find_if(mOpen.begin(), mOpen.end(), [&](const SOpen& open) { return open.window.get() == shown; });
        // The entry leaves the list before onAnswer runs, so onAnswer may show or forget boxes
        // without upsetting the iterator. The box itself lives to the end of this callback.
        std::unique_ptr<CMessageBoxWindow> done;
        if (found != mOpen.end())
        {
            done = std::move(found->window);
            mOpen.erase(found);
        }
        if (onAnswer)
            onAnswer(answer);
    });
    if (opened)
        return;
    // The box just added is the last entry. The lambda took a copy of onAnswer, so it can still be
    // called here with -1.
    mOpen.pop_back();
    if (onAnswer)
        onAnswer(-1);
}

void CMessageBoxWindowPresenter::Forget(IGUIBackend& backend)
{
    // Taken out first: a box's destructor may show nothing, but the list stays whole meanwhile.
    std::vector<std::unique_ptr<CMessageBoxWindow>> going;
    for (auto open = mOpen.begin(); open != mOpen.end();)
    {
        if (open->backend != &backend)
        {
            ++open;
            continue;
        }
        going.push_back(std::move(open->window));
        open = mOpen.erase(open);
    }
    // Destroying an open box closes its window through the backend, so Forget has to be called
    // while that backend still exists. None of these boxes answers any more, not even one whose
    // answer is already posted but has not run.
    going.clear();
}

namespace
{
// Wherever the dialogs are linked, a backend without boxes of its own shows this one, as the X11
// backend always did; a presenter set before (a test's) stays.
CMessageBoxWindowPresenter gDrawnBoxes;
// Runs during static initialisation. Within one source file that follows the order of definition,
// so gDrawnBoxes, defined above, is already built when its address is handed out.
[[maybe_unused]] const bool kDrawnBoxesPresented = [] {
    if (GetMessageBoxPresenter() == nullptr)
        SetMessageBoxPresenter(&gDrawnBoxes);
    return true;
}();
} // namespace

} // namespace Velmor::GUI::Dialogs
