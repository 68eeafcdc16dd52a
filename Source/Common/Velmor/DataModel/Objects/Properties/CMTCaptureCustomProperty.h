#pragma once

#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

namespace Velmor::DataModel::Objects
{

/** A custom property shared between threads, starting as a clone of its info's default value.
    The lock is borrowed from the owner and held around every write, notifications included;
    reads take no lock. A write stores a clone unless the held value's IsEqual accepts the new
    one (cloning allocates: not for the audio thread); the value returned by GetValue stays the
    object's and is released by a later write. */
class CMTCaptureCustomProperty
    : public TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider>
{
public:
    using CBase = TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider>;

    explicit CMTCaptureCustomProperty(Core::ILock* lock = nullptr);
};

} // namespace Velmor::DataModel::Objects
