#pragma once

#include "Platform/X11/CX11Backend.h"

#include <string>
#include <vector>

namespace Velmor::Platform::X11
{

/** A message box drawn by us: a dialog window with the title, the text and up to four buttons,
    the first on the right and the default (Enter). Escape, the close box and the timeout answer
    -1; without buttons one "OK" answers 0. Runs the GUI thread's loop until answered. */
class CX11MessageBox final : private GUI::Private::IBackendInputSink
{
public:
    static constexpr int kWidth = 440;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 26;

    CX11MessageBox(CX11Backend& backend, const GUI::Private::SBackendMessageBox& box);
    /** -1 as well without a GUI run loop or a display. */
    std::int32_t Run();

    /** Where button i lies in the window (for tests). */
    SBackendRect GetButtonRect(int index) const;
    /** The lines the text is broken into. */
    static std::vector<std::string> BreakLines(const std::string& text, std::size_t width);

private:
    void OnBackendInput(const SBackendInput& input) override;
    void Draw();

    CX11Backend& mBackend;
    GUI::Private::SBackendMessageBox mBox;
    std::vector<std::string> mLines;
    BackendWindow mWindow = 0;
    std::int32_t mAnswer = -1;
    bool mDone = false;
    int mHeight = 0;
};

} // namespace Velmor::Platform::X11
