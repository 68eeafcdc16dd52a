#include "Velmor/AppEngine/XMLLibrary.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

#include <mutex>
#include <type_traits>

namespace Velmor::AppEngine
{
static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library must use UTF-16 code units");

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

bool TranscodeToUTF8(const char16_t* text, Core::CCharString& out)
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
} // namespace Velmor::AppEngine
