#pragma once

#include "Velmor/AppEngine/Connect/ConnectAppObject.h"

namespace Velmor::AppEngine::ModelActions
{

using AppEngine::ConnectObject;

} // namespace Velmor::AppEngine::ModelActions
