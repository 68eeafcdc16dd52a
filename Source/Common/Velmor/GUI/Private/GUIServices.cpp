/*
 * Looks up system cursors and colours by number, and turns message box requests into boxes that a
 * backend shows. Both full-featured calls build the box with MakeBox and pass the backend's answer
 * through ToInfoAnswer, while the one-line messages go through ShowSimple and drop the answer. The
 * registered presenter is the only mutable state, held here just to be handed out again.
 */
#include "Velmor/GUI/Private/GUIServices.h"

#include <algorithm>
#include <cstring>

namespace Velmor::GUI::Private
{

namespace
{
// The position is the cursor kind, so "system::cross" is kind 2; a missing entry would leave a
// null that FindSystemCursor passes to strcmp.
constexpr const char* kCursorNames[kSystemCursorCount] = {
    "system::normal", "system::hand",         "system::cross",         "system::wait", "system::up",
    "system::size",   "system::size_h",       "system::size_v",        "system::size_up_left",
    "system::size_up_right", "system::no",    "system::working",       "system::Ibeam", "system::open_hand",
};

// Not owned: the presenter has to outlive its registration or be replaced by null first.
IMessageBoxPresenter* gMessageBoxPresenter = nullptr;

void ShowSimple(IGUIBackend& backend, const char* text, const char* title, std::int32_t kind)
{
    SBackendMessageBox box;
    box.kind = kind;
    box.title = title != nullptr ? title : "";
    box.text = text != nullptr ? text : "";
    box.buttons = {"OK"};
    backend.ShowMessageBoxAsync(box, nullptr);
}
} // namespace

const char* GetSystemCursorName(int kind)
{
    return kCursorNames[NormalizeCursorKind(kind)];
}

int FindSystemCursor(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int kind = 0; kind < kSystemCursorCount; ++kind)
        if (std::strcmp(kCursorNames[kind], name) == 0)
            return kind;
    return -1;
}

int NormalizeCursorKind(int kind)
{
    return kind >= 0 && kind < kSystemCursorCount ? kind : 0;
}

std::uint32_t GetSystemColor(int index)
{
    // Index 0 and an unknown index both give 0, so the result alone can't tell them apart.
    switch (index)
    {
        case 0: return 0x000000; // text
        case 1: return 0xFFFFFF; // text background
        case 2: return 0xECECEC; // window background
        case 3: return 0xFFFFFF; // control background
        default: return 0;
    }
}

void SetMessageBoxPresenter(IMessageBoxPresenter* presenter)
{
    gMessageBoxPresenter = presenter;
}

IMessageBoxPresenter* GetMessageBoxPresenter()
{
    return gMessageBoxPresenter;
}

namespace
{
SBackendMessageBox MakeBox(const CMessageBoxInfo& info)
{
    SBackendMessageBox box;
    box.kind = info.kind == 2 || info.kind == 3 ? info.kind : (info.kind == 1 ? 1 : 0);
    box.title = info.message != nullptr ? info.message : "";
    box.text = info.informative != nullptr ? info.informative : "";
    const int count = std::clamp(info.buttonCount, 0, 4);
    // A null label still takes its place as an empty one, keeping answer indexes equal to the
    // caller's.
    for (int i = 0; i < count; ++i)
        box.buttons.emplace_back(info.buttons[i] != nullptr ? info.buttons[i] : "");
    box.timeoutSeconds = info.timeoutSeconds >= 1 ? info.timeoutSeconds : 0;
    return box;
}

std::int32_t ToInfoAnswer(std::int32_t buttonCount, std::int32_t answer)
{
    // Clamped as in MakeBox: with buttonCount 6 four buttons exist, so answer 3 stands and 4
    // becomes -1.
    const int count = std::clamp(buttonCount, 0, 4);
    if (count == 0)
        return answer == 0 ? 0 : -1;
    return answer >= 0 && answer < count ? answer : -1;
}
} // namespace

std::int32_t ShowMessageBox(IGUIBackend& backend, const CMessageBoxInfo& info)
{
    return ToInfoAnswer(info.buttonCount, backend.ShowMessageBox(MakeBox(info)));
}

void ShowMessageBoxAsync(IGUIBackend& backend, const CMessageBoxInfo& info, std::function<void(std::int32_t)> onAnswer)
{
    // Captures the count by value, since info may be gone when the answer arrives.
    backend.ShowMessageBoxAsync(MakeBox(info), [count = info.buttonCount, onAnswer = std::move(onAnswer)](std::int32_t answer) {
        if (onAnswer)
            onAnswer(ToInfoAnswer(count, answer));
    });
}

void ShowInformationMessage(IGUIBackend& backend, const char* text, const char* title)
{
    ShowSimple(backend, text, title, 1);
}

void ShowWarningMessage(IGUIBackend& backend, const char* text, const char* title)
{
    ShowSimple(backend, text, title, 3);
}

void ShowErrorMessage(IGUIBackend& backend, const char* text, const char* title)
{
    ShowSimple(backend, text, title, 2);
}

} // namespace Velmor::GUI::Private
