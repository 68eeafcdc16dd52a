#pragma once

namespace Velmor::DataModel::Objects
{

class ICustomPropertyInit;

/** Makes the initializers of custom properties. */
class ICustomPropertyInitFactory
{
public:
    /** A new initializer the caller owns, or null when none can be made now. */
    virtual ICustomPropertyInit* CreateInit() = 0;
    virtual ~ICustomPropertyInitFactory() = default;
};

} // namespace Velmor::DataModel::Objects
