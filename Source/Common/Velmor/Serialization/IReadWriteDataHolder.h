#pragma once

#include "Velmor/Serialization/IReadDataHolder.h"
#include "Velmor/Serialization/IWriteDataHolder.h"

namespace Velmor::Serialization
{

/** One unnamed value to read and write. */
class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{};

} // namespace Velmor::Serialization
