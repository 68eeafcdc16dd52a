#pragma once

namespace Velmor::Audio::DSP::Algorithm
{

/** The settings of an envelope follower whose attack and release steps are bent by exponents:
    a step moves by coefficient × distance^exponent. The owning module writes and reads the
    fields directly and keeps the envelope value itself. */
template <class T>
struct ShapedEnvelopeProc
{
    T releaseCoefficient = T(0);
    T attackCoefficient = T(0);
    T attackExponent = T(1);
    T releaseExponent = T(1);
    /** How much of the output follows the envelope, 0 to 1. */
    T range = T(0);
    /** The envelope level where following starts and the one where it is complete. */
    T threshold = T(0);
    T ceiling = T(1);
    /** The output's scale: what the envelope's result is multiplied by. */
    T outputScale = T(1);
};

} // namespace Velmor::Audio::DSP::Algorithm
