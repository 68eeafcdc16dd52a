#pragma once

#include "Velmor/Views/GUIActions/GUIActionSupport.h"

namespace Velmor::AppEngine
{
class CSkinModelFactory;
}

namespace Velmor::AppEngine::GUIActions
{

/** Registers the twelve GUI action types ("DisplayFileOpenDialog" … "SaveObject") with the model
    factory, each factory new and owned; a type the factory knows already keeps its first
    factory. Their boxes show on the display the source answers at each run. */
void RegisterGUIActions(CSkinModelFactory& factory, const GUIBackendSource& display);

} // namespace Velmor::AppEngine::GUIActions
