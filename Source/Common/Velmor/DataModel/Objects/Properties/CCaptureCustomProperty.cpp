#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"

#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Velmor::DataModel::Objects
{

CCaptureCustomProperty::CCaptureCustomProperty(ICustomPropertyInitFactory* factory) : mFactory(factory)
{
}

CCaptureCustomProperty::~CCaptureCustomProperty() = default;

void CCaptureCustomProperty::DoSetValue(const IDynamicPropertyValue& value)
{
    if (mFactory != nullptr && mInit == nullptr)
    {
        mInit.reset(mFactory->CreateInit());
        if (mInit != nullptr)
            mInit->Connect(&GetInfo());
    }
    if (mInit == nullptr)
    {
        TCaptureObject::DoSetValue(value);
        return;
    }
    IDynamicPropertyValue* clone = value.Clone();
    // A value that cannot be copied is no value: the held one stays, so readers never see null.
    if (clone == nullptr)
        return;
    mInit->Execute(clone);
    GetValueHolder().AdoptValue(static_cast<const IDynamicPropertyValue*>(clone), true);
}

} // namespace Velmor::DataModel::Objects
