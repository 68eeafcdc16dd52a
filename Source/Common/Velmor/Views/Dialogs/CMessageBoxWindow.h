#pragma once

#include "Velmor/GUI/CGUIContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{

/** A message box drawn by us: a dialog window with the title, the text and up to four buttons,
    the first on the right and the default (Enter). Escape, the close box and the timeout answer
    -1; without buttons one "OK" answers 0. Open shows it and returns (the way inside a host),
    Run runs a loop of our own until it is answered. For backends without message boxes of the
    system's. */
class CMessageBoxWindow final : private IBackendInputSink
{
public:
    static constexpr int kWidth = 440;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 26;

    CMessageBoxWindow(const CGUIContext& context, const SBackendMessageBox& box);
    ~CMessageBoxWindow() override;
    CMessageBoxWindow(const CMessageBoxWindow&) = delete;
    CMessageBoxWindow& operator=(const CMessageBoxWindow&) = delete;

    /** Shows the box, modal by input, and returns; onAnswer runs on a later turn of the run loop
        once it closed (not after the box was deleted). False without a run loop or a display. */
    bool Open(std::function<void(std::int32_t)> onAnswer);
    bool IsOpen() const { return mWindow != 0; }
    BackendWindow GetWindow() const { return mWindow; }
    /** -1 as well without a GUI run loop or a display. */
    std::int32_t Run();

    /** Where button i lies in the window (for tests). */
    SBackendRect GetButtonRect(int index) const;
    /** The lines the text is broken into. */
    static std::vector<std::string> BreakLines(const std::string& text, std::size_t width);

private:
    void OnBackendInput(const SBackendInput& input) override;
    void Draw();
    void Answer(std::int32_t answer);
    void Close();

    IGUIBackend& mBackend;
    SBackendMessageBox mBox;
    std::vector<std::string> mLines;
    BackendWindow mWindow = 0;
    std::int32_t mAnswer = -1;
    bool mDone = false;
    int mHeight = 0;
    CGUIRunLoop* mLoop = nullptr;
    std::unique_ptr<CModalInputScope> mScope;
    std::unique_ptr<Core::ICommand> mTimeout;
    int mTimer = 0;
    std::function<void(std::int32_t)> mOnAnswer;
    std::shared_ptr<char> mLifeToken = std::make_shared<char>(0);
};

/** Presents every message box as a CMessageBoxWindow: the presenter wherever the dialogs are
    linked, unless another was set. */
class CMessageBoxWindowPresenter final : public IMessageBoxPresenter
{
public:
    std::int32_t Show(IGUIBackend& backend, const SBackendMessageBox& box) override;
    /** The box stays with the presenter until it answered, or until its backend goes. */
    void ShowAsync(IGUIBackend& backend, const SBackendMessageBox& box, std::function<void(std::int32_t)> onAnswer) override;
    void Forget(IGUIBackend& backend) override;
    /** Boxes shown and not yet answered nor forgotten. */
    std::size_t GetOpenCount() const { return mOpen.size(); }

private:
    struct SOpen
    {
        IGUIBackend* backend;
        std::unique_ptr<CMessageBoxWindow> window;
    };
    // A presenter lives in a static: it must hold no box once the backends are gone (their
    // backends forget them), or its destructor would reach a display that no longer exists.
    std::vector<SOpen> mOpen;
};

} // namespace Velmor::GUI::Dialogs
