/*
 * Forwards an editor's calls to a borrowed GUI object, with fallback answers when that is null: a
 * default-built size, an event that is never raised, and false for opening and scaling.
 */
#include "Velmor/Audio/Plugin/Editor/CPluginEditor.h"

#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Core/Events/CEventProvider.h"

namespace Velmor::Audio::Plugin
{

Core::C2DSize CPluginEditor::GetSize() const
{
    return mGUI != nullptr ? mGUI->GetSize() : Core::C2DSize();
}

Core::IEventProvider& CPluginEditor::GetSizeChangedEvent()
{
    // Without a GUI nothing ever changes size.
    static Core::CEventProvider never;
    // The fallback is one static object shared by the editors without a GUI, so the returned
    // reference stays valid after they are gone.
    return mGUI != nullptr ? mGUI->GetSizeChangedEventProvider() : never;
}

bool CPluginEditor::Open(void* parent)
{
    if (mGUI == nullptr)
        return false;
    const bool opened = mGUI->Open(parent);
    mGUI->SetVisible(true);
    return opened;
}

void CPluginEditor::Close()
{
    if (mGUI != nullptr)
        mGUI->Close();
}

bool CPluginEditor::SetScaleFactor(double factor)
{
    return mGUI != nullptr && mGUI->SetZoom(factor);
}

} // namespace Velmor::Audio::Plugin
