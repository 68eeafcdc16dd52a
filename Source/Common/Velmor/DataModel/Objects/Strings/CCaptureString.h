#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** The string model object of one thread. It never starts as null (a null text gives the empty
    text), though later writes may store null. Derived classes react to every changed text by
    overriding StoreText. The object part is a virtual base, so a class that is also a wrapper
    holds one shared object. */
class CCaptureString : public virtual TCaptureObject<IConstStringInfo, CStringInfo, Core::CEventProvider>
{
public:
    explicit CCaptureString(const char* text = nullptr);
    ~CCaptureString() override;

protected:
    /** Equal texts change nothing; any other text goes to StoreText. */
    void DoSetValue(const char* text) override;
    /** Stores a copy and notifies value-changed when the text differs. Overrides call this
        first. */
    virtual void StoreText(const char* text);
};

} // namespace Velmor::DataModel::Objects
