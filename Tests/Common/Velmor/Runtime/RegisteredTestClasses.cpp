/*
 * Registers one class under two interfaces while static variables are initialised, so both pairs
 * exist before the tests run.
 */
#include "RegisteredTestClasses.h"

#include "Velmor/Runtime/CObjectsFactory.h"

namespace
{
[[maybe_unused]] const bool countedRegistered =
    Velmor::Runtime::RegisterClass<RuntimeTests::CCounted, RuntimeTests::ICounted>();
[[maybe_unused]] const bool otherRegistered =
    Velmor::Runtime::RegisterClass<RuntimeTests::CCounted, RuntimeTests::IOther>();
} // namespace
