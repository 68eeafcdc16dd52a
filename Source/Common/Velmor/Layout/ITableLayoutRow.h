#pragma once

namespace Velmor::Layout
{

/** One row of a table. */
class ITableLayoutRow
{
public:
    /** Asks the owning table to remove and destroy this row. */
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() = default;
};

} // namespace Velmor::Layout
