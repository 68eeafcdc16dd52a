/*
 * Turns the log of a skin load into the text of at most one message box. ShowSkinLoadingReport
 * picks the box by the gravest entries to be shown, errors before warnings before information, and
 * fills an SListing with the prefixes of the kinds to list. Report then walks the log once and
 * keeps the entries whose kind has a prefix.
 */
#include "Velmor/GUI/SkinLoadingReport.h"

#include "Velmor/GUI/Private/GUIServices.h"

#include <string>

namespace Velmor::GUI
{
namespace
{

using CLog = CoreUtilities::CMemMessageLog;

// "/skins/a.vlml" gives "a.vlml"; a path ending in a slash has no last component and gives "the
// skin".
std::string FileName(const char* path)
{
    const std::string whole = path != nullptr ? path : "";
    const std::string::size_type slash = whole.rfind('/');
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    return name.empty() ? "the skin" : name;
}

/** The prefixes of the listed kinds, null for a kind left out. */
struct SListing
{
    const char* error = nullptr;
    const char* warning = nullptr;
    const char* info = nullptr;
};

std::string Report(const char* heading, const std::string& fileName, const CLog& log, const SListing& listing)
{
    std::string text = heading + fileName + ":";
    for (const CLog::CEntry& entry : log.GetEntries())
    {
        // Entries of a type other than these three get null too and are left out.
        const char* prefix = entry.type == CLog::Error     ? listing.error
                             : entry.type == CLog::Warning ? listing.warning
                             : entry.type == CLog::Information ? listing.info
                                                               : nullptr;
        if (prefix == nullptr)
            continue;
        text += "\n- ";
        text += prefix;
        text += entry.text.GetString();
    }
    return text;
}

} // namespace

void ShowSkinLoadingReport(const CGUIContext& context, CLog& log, bool showWarnings, bool showInfo, const char* path)
{
    Private::IGUIBackend& backend = context.GetBackend();
    const std::string fileName = FileName(path);
    const char* info = showInfo ? "info: " : nullptr;
    // The count alone chooses this branch, so errors are reported even with both show flags off.
    if (log.GetMessageCount(CLog::Error) > 0)
    {
        const SListing listing{"error: ", showWarnings ? "warning: " : nullptr, info};
        const std::string text = Report("There were errors while loading ", fileName, log, listing);
        Private::ShowErrorMessage(backend, text.c_str(), "VLML Loading Error");
    }
    else if (showWarnings && log.GetMessageCount(CLog::Warning) > 0)
    {
        // No prefix is needed for errors, as this branch is reached only when there are none.
        const SListing listing{nullptr, "warning: ", info};
        const std::string text = Report("There were warnings while loading ", fileName, log, listing);
        Private::ShowWarningMessage(backend, text.c_str(), "VLML Warning");
    }
    else
    {
        // Logged before the report is built, so the box includes it, and before the return, so the
        // log keeps it when no box is shown. Hidden warnings also lead here.
        log.Log(CLog::Information, "Skin loading successful", 0);
        if (!showInfo)
            return;
        const SListing listing{nullptr, nullptr, ""};
        const std::string text = Report("Information logged while loading ", fileName, log, listing);
        Private::ShowInformationMessage(backend, text.c_str(), "VLML Info");
    }
}

} // namespace Velmor::GUI
