#pragma once

#include "Velmor/GUI/Private/IGUIBackend.h"

#include <cstdint>
#include <functional>

namespace Velmor::GUI::Private
{

/** System cursor kinds 0 to 13, as the skin names them ("system::normal" …); any other kind is
    the arrow (0). The backend shows a kind as its own cursor. */
constexpr int kSystemCursorCount = 14;
const char* GetSystemCursorName(int kind);
/** The kind named, -1 for a name that is no system cursor. */
int FindSystemCursor(const char* name);
int NormalizeCursorKind(int kind);

/** The four system colours as 0xRRGGBB: 0 text, 1 text background, 2 window background, 3 control
    background (a light theme's values); 0 for any other index. */
std::uint32_t GetSystemColor(int index);

struct CMessageBoxInfo
{
    const char* message = nullptr;     // the headline
    const char* informative = nullptr; // the text below it
    const char* buttons[4] = {};
    std::int32_t buttonCount = 0;
    std::int32_t timeoutSeconds = 0; // below 1: none
    std::int32_t kind = 0;           // 0 none, 1 information, 2 error, 3 warning
};

/** Shows message boxes in windows of a backend that has no boxes of the system's (X11): the
    toolkit's drawn box, a script in tests. */
class IMessageBoxPresenter
{
public:
    /** As IGUIBackend::ShowMessageBox answers. */
    virtual std::int32_t Show(IGUIBackend& backend, const SBackendMessageBox& box) = 0;
    /** As IGUIBackend::ShowMessageBoxAsync; here answered at once, as Show answers. */
    virtual void ShowAsync(IGUIBackend& backend, const SBackendMessageBox& box, std::function<void(std::int32_t)> onAnswer)
    {
        const std::int32_t answer = Show(backend, box);
        if (onAnswer)
            onAnswer(answer);
    }
    /** The backend is going: the boxes shown on it close unanswered, while its windows and run
        loop still exist. */
    virtual void Forget(IGUIBackend&) {}
    virtual ~IMessageBoxPresenter() = default;
};

/** The presenter such backends use (null: every box answers -1, as closed). [main thread] only. */
void SetMessageBoxPresenter(IMessageBoxPresenter* presenter);
IMessageBoxPresenter* GetMessageBoxPresenter();

/** The index of the button chosen (first 0), -1 when closed or timed out, 0 without buttons. */
std::int32_t ShowMessageBox(IGUIBackend& backend, const CMessageBoxInfo& info);
/** The same box shown without waiting for it (the way inside a host): onAnswer (may be empty)
    gets the answer once the box closed. The information, warning and error boxes below are shown
    so. */
void ShowMessageBoxAsync(IGUIBackend& backend, const CMessageBoxInfo& info, std::function<void(std::int32_t)> onAnswer);
void ShowInformationMessage(IGUIBackend& backend, const char* text, const char* title);
void ShowWarningMessage(IGUIBackend& backend, const char* text, const char* title);
void ShowErrorMessage(IGUIBackend& backend, const char* text, const char* title);

} // namespace Velmor::GUI::Private
