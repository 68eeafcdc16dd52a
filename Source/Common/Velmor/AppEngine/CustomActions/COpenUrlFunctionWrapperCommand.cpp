/*
 * Opens the address in a connected string, read anew at each Execute. An address that fails the
 * check is dropped without a message.
 */
#include "Velmor/AppEngine/CustomActions/COpenUrlFunctionWrapperCommand.h"

#include "Velmor/System/Files/OpenWithApplication.h"

namespace Velmor::AppEngine
{

bool COpenUrlFunctionWrapperCommand::IsOpenableUrl(const char* url)
{
    return System::IsOpenableAddress(url);
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    if (mUrl == nullptr)
        return;
    const char* url = mUrl->GetValue();
    if (IsOpenableUrl(url))
        (void)System::OpenAddress(url);
}

} // namespace Velmor::AppEngine
