#pragma once

#include "Velmor/GUI/CGUIContext.h"

#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{

/** A message box drawn by us: a dialog window with the title, the text and up to four buttons,
    the first on the right and the default (Enter). Escape, the close box and the timeout answer
    -1; without buttons one "OK" answers 0. Runs the calling thread's loop until answered. For
    backends without message boxes of the system's. */
class CMessageBoxWindow final : private IBackendInputSink
{
public:
    static constexpr int kWidth = 440;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 26;

    CMessageBoxWindow(const CGUIContext& context, const SBackendMessageBox& box);
    /** -1 as well without a GUI run loop or a display. */
    std::int32_t Run();

    /** Where button i lies in the window (for tests). */
    SBackendRect GetButtonRect(int index) const;
    /** The lines the text is broken into. */
    static std::vector<std::string> BreakLines(const std::string& text, std::size_t width);

private:
    void OnBackendInput(const SBackendInput& input) override;
    void Draw();

    IGUIBackend& mBackend;
    SBackendMessageBox mBox;
    std::vector<std::string> mLines;
    BackendWindow mWindow = 0;
    std::int32_t mAnswer = -1;
    bool mDone = false;
    int mHeight = 0;
};

/** Presents every message box as a CMessageBoxWindow: the presenter wherever the dialogs are
    linked, unless another was set. */
class CMessageBoxWindowPresenter final : public IMessageBoxPresenter
{
public:
    std::int32_t Show(IGUIBackend& backend, const SBackendMessageBox& box) override;
};

} // namespace Velmor::GUI::Dialogs
