#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"

namespace Velmor::Serialization
{

/** An object that saves and restores itself through data streams. */
class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{};

} // namespace Velmor::Serialization
