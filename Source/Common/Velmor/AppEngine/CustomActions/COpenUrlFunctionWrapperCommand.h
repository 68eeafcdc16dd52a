#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

namespace Velmor::AppEngine
{

/** "OpenUrl": opens the current value of a string with the desktop's default application. The
    text may come from a preset or a script, so only http, https and mailto addresses are opened,
    never one that begins with "-" or holds a line break. */
class COpenUrlFunctionWrapperCommand final : public Core::ICommand, public Core::IDisconnect
{
public:
    /** Does nothing until connected. */
    void Execute() override;
    void Connect(DataModel::IConstCaptureString& url) { mUrl = &url; }
    void Disconnect() override { mUrl = nullptr; }

    static bool IsOpenableUrl(const char* url);

private:
    DataModel::IConstCaptureString* mUrl = nullptr;
};

} // namespace Velmor::AppEngine
