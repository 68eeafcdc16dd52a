#pragma once

#include <cstdint>
#include <string>

namespace Velmor::GUI
{
class IKeyEvent;
}

namespace Velmor::DataModel::GUIWidgets
{

/** What a key event typed, as the toolkit's text box takes it: the characters (from the backend's
    input when there is one) and the backend's modifier bits. */
void ReadTypedKey(GUI::IKeyEvent& event, std::u32string& characters, std::uint32_t& modifiers);
/** The backend's editing key of the event (Home, End: GUI::Private::EBackendEditKey), 0 for none. */
std::int32_t ReadEditKey(GUI::IKeyEvent& event);

} // namespace Velmor::DataModel::GUIWidgets
