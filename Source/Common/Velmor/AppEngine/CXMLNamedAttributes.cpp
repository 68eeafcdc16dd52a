#include "Velmor/AppEngine/CXMLNamedAttributes.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

#include <mutex>
#include <type_traits>

namespace Velmor::AppEngine
{
namespace
{
static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library must use UTF-16 code units");

/** Starts the XML library once per process, whichever thread comes first. It is never stopped:
    other users in the process may rely on it, and its start is counted by the library itself. */
bool StartXMLLibrary()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        try
        {
            xercesc::XMLPlatformUtils::Initialize();
            started = true;
        }
        catch (...)
        {
            started = false;
        }
    });
    return started;
}

bool ToUTF8(const char16_t* text, Core::CCharString& out)
{
    if (text == nullptr)
    {
        out = "";
        return true;
    }
    try
    {
        xercesc::TranscodeToStr utf8(text, "UTF-8");
        out = reinterpret_cast<const char*>(utf8.str());
        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

bool CXMLNamedAttributes::AddAttribute(const char16_t* name, const char16_t* value)
{
    if (name == nullptr || !StartXMLLibrary())
        return false;
    Core::CCharString name8;
    Core::CCharString value8;
    if (!ToUTF8(name, name8) || !ToUTF8(value, value8))
        return false;
    SetValue(name8.GetString(), value8.GetString());
    return true;
}
} // namespace Velmor::AppEngine
