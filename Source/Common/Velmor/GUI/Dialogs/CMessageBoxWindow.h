#pragma once

#include "Velmor/GUI/Private/GUIServices.h"

#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{

/** A message box drawn by us: a dialog window with the title, the text and up to four buttons,
    the first on the right and the default (Enter). Escape, the close box and the timeout answer
    -1; without buttons one "OK" answers 0. Runs the calling thread's loop until answered. For
    backends without message boxes of the system's. */
class CMessageBoxWindow final : private Private::IBackendInputSink
{
public:
    static constexpr int kWidth = 440;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 26;

    CMessageBoxWindow(Private::IGUIBackend& backend, const Private::SBackendMessageBox& box);
    /** -1 as well without a GUI run loop or a display. */
    std::int32_t Run();

    /** Where button i lies in the window (for tests). */
    Private::SBackendRect GetButtonRect(int index) const;
    /** The lines the text is broken into. */
    static std::vector<std::string> BreakLines(const std::string& text, std::size_t width);

private:
    void OnBackendInput(const Private::SBackendInput& input) override;
    void Draw();

    Private::IGUIBackend& mBackend;
    Private::SBackendMessageBox mBox;
    std::vector<std::string> mLines;
    Private::BackendWindow mWindow = 0;
    std::int32_t mAnswer = -1;
    bool mDone = false;
    int mHeight = 0;
};

/** Presents every message box as a CMessageBoxWindow: the presenter wherever the dialogs are
    linked, unless another was set. */
class CMessageBoxWindowPresenter final : public Private::IMessageBoxPresenter
{
public:
    std::int32_t Show(Private::IGUIBackend& backend, const Private::SBackendMessageBox& box) override;
};

} // namespace Velmor::GUI::Dialogs
