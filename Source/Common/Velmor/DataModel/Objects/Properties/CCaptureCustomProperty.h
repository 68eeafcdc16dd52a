#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"

#include <memory>

namespace Velmor::DataModel::Objects
{

/** The custom property model object of one thread: any serializable property value. With an
    initializer factory, each written value is cloned, prepared by an initializer (made by the
    factory at the first write that gets one) and then stored, even when it equals the held
    value; value-changed fires only for a value that differs by its own IsEqual. The object
    part is a virtual base (see CCaptureString). */
class CCaptureCustomProperty
    : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Core::CEventProvider>
{
public:
    /** The factory is borrowed and must outlive the object; null stores plain clones. */
    explicit CCaptureCustomProperty(ICustomPropertyInitFactory* factory = nullptr);
    ~CCaptureCustomProperty() override;

protected:
    void DoSetValue(const IDynamicPropertyValue& value) override;

private:
    ICustomPropertyInitFactory* mFactory;
    std::unique_ptr<ICustomPropertyInit> mInit;
};

} // namespace Velmor::DataModel::Objects
