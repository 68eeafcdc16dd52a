/*
 * Stores the enabled state and announces changes.
 */
#include "Velmor/Core/CEnable.h"

namespace Velmor::Core
{

void CEnable::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    // Precedes Notify so handlers read the new value.
    mEnabled = enabled;
    mEnabledChanged.Notify();
}

} // namespace Velmor::Core
