#pragma once

#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

namespace Velmor::DataModel::Objects
{

/** A text shared between threads. The lock is borrowed from the owner, shared among its
    objects and held around every write, notifications included; reads take no lock. A text
    returned by GetValue stays the object's and is released by a later write, so it is read on
    the writing thread or while no write can happen. Writes copy the text (they allocate): not
    for the audio thread. Starts with the info's default text, the empty text for a new info. */
class CMTCaptureString : public TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>
{
public:
    using CBase = TCaptureObject<IConstStringInfo, CStringInfo, System::CMTEventProvider>;

    explicit CMTCaptureString(Core::ILock* lock = nullptr);
};

} // namespace Velmor::DataModel::Objects
