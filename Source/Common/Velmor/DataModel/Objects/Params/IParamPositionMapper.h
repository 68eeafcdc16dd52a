#pragma once

namespace Velmor::DataModel::Objects
{

/** Maps a parameter value to a normalized position (nominally 0 at the minimum, 1 at the
    maximum) and back. Neither direction clamps. Mapping is const and allocates nothing. */
class IParamPositionMapper
{
public:
    virtual double ValueToPosition(double value) const = 0;
    virtual double PositionToValue(double position) const = 0;
    /** A new mapper owned by the caller. */
    virtual IParamPositionMapper* Clone() const = 0;
    virtual ~IParamPositionMapper() = default;
};

} // namespace Velmor::DataModel::Objects
