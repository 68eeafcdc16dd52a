#pragma once

#include "Velmor/AppEngine/ConnectAppObject.h"

namespace Velmor::AppEngine::ModelActions
{

using AppEngine::ConnectObject;

} // namespace Velmor::AppEngine::ModelActions
