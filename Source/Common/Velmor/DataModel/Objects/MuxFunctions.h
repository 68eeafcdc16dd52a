#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/TIConstValue.h"

namespace Velmor::DataModel::Objects
{

/** The values a mux function combines; a value read is valid until the walk moves on. */
using MuxValues = Containers::IConstValueIterator<const Core::TIConstValue<double>*>;

/** Combines several values into one (multiple parameter links). */
using MuxFunction = double (*)(MuxValues& values);

/** Largest, smallest and mean value; 0 without values. */
double MuxMax(MuxValues& values);
double MuxMin(MuxValues& values);
double MuxMean(MuxValues& values);
double MuxNegMax(MuxValues& values);
double MuxNegMin(MuxValues& values);
double MuxNegMean(MuxValues& values);

/** 1 when every value stands in the relation to the next one, else 0; a single value gives 1.
    A NaN in the last pair gives 0; elsewhere a pair with a NaN decides nothing. */
double MuxIncreasing(MuxValues& values);
double MuxNonDecreasing(MuxValues& values);
double MuxDecreasing(MuxValues& values);
double MuxNonIncreasing(MuxValues& values);
double MuxAllEqual(MuxValues& values);

/** The function of a model-file name ("max", "min", "mean", "-max", "-min", "-mean", "<", "<=",
    ">", ">=", "="); null or any other text gives MuxMean. */
MuxFunction ParseMuxFunction(const char* name) noexcept;

} // namespace Velmor::DataModel::Objects
