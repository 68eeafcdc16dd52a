/*
 * Extracts typed characters, modifier bits and the editing key from a key event. The backend's own
 * input is preferred and copied unchanged; without it, ReadTypedKey rebuilds the first two from
 * the event's portable queries, and ReadEditKey reports 0.
 */
#include "Velmor/Views/GUIWidgets/TypedKeys.h"

#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"

namespace Velmor::DataModel::GUIWidgets
{

void ReadTypedKey(GUI::IKeyEvent& event, std::u32string& characters, std::uint32_t& modifiers)
{
    // The caller's string may hold an earlier key; an event that types nothing must leave it
    // empty.
    characters.clear();
    if (const auto* input = static_cast<const GUI::SBackendInput*>(event.GetNativeEvent().GetBackendInput()))
    {
        characters = input->characters;
        modifiers = input->modifiers;
        return;
    }
    // Other virtual keys type no text, so they yield modifiers only.
    if (event.GetKey() == GUI::Keys::kVirtualKeyCharacter && event.GetCharacter() > 0)
        characters.push_back(static_cast<char32_t>(event.GetCharacter()));
    std::uint32_t bits = 0;
    bits |= event.IsKeyDown(GUI::kModifierAlt) ? GUI::kBackendModifierAlt : 0u;
    bits |= event.IsKeyDown(GUI::kModifierShift) ? GUI::kBackendModifierShift : 0u;
    bits |= event.IsKeyDown(GUI::kModifierCmd) ? GUI::kBackendModifierCmd : 0u;
    bits |= event.IsKeyDown(GUI::kModifierCtrl) ? GUI::kBackendModifierCtrl : 0u;
    modifiers = bits;
}

std::int32_t ReadEditKey(GUI::IKeyEvent& event)
{
    const auto* input = static_cast<const GUI::SBackendInput*>(event.GetNativeEvent().GetBackendInput());
    return input != nullptr ? input->editKey : 0;
}

} // namespace Velmor::DataModel::GUIWidgets
