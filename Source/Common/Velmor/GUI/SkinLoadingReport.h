#pragma once

#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/GUI/CGUIContext.h"

namespace Velmor::GUI
{

/** Tells the user, in one modal message box, what loading a skin file left in its log: the
    errors (with the warnings when shown, and the information when shown), else the warnings
    to be shown (with the information when shown), else nothing, or the information when shown.
    Entries are listed in logging order, each on its own line. When neither an error nor a
    shown warning is there, "Skin loading successful" is logged as information first. Only the
    last component of the path is named ("the skin" when it is empty or null). The caller clears
    the log when it wants to. [main thread]; blocks while the box is open. */
void ShowSkinLoadingReport(const CGUIContext& context, CoreUtilities::CMemMessageLog& log, bool showWarnings,
                           bool showInfo, const char* path);

} // namespace Velmor::GUI
