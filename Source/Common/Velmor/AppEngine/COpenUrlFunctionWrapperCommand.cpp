/*
 * Opens the URL held by a command's URL object with the system's application for it, after letting
 * through only web and mail links without line breaks.
 */
#include "Velmor/AppEngine/COpenUrlFunctionWrapperCommand.h"

#include "Velmor/System/OpenWithApplication.h"

#include <cstring>
#include <strings.h>

namespace Velmor::AppEngine
{

bool COpenUrlFunctionWrapperCommand::IsOpenableUrl(const char* url)
{
    if (url == nullptr)
        return false;
    for (const char* c = url; *c != '\0'; ++c)
        if (*c == '\n' || *c == '\r')
            return false;
    for (const char* scheme : {"http://", "https://", "mailto:"})
    {
        const std::size_t length = std::strlen(scheme);
        if (strncasecmp(url, scheme, length) == 0)
            return url[length] != '\0';
    }
    return false;
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    if (mUrl == nullptr)
        return;
    const char* url = mUrl->GetValue();
    if (IsOpenableUrl(url))
        (void)System::OpenWithApplication(url, nullptr);
}

} // namespace Velmor::AppEngine
