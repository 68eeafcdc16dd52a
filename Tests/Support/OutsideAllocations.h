#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Velmor::Testing
{

/** What a plug-in of Debian's and the GL and Xlib libraries under it keep for the life of the
    process is not ours to free: the leak check leaves out what is allocated while this lives. */
class COutsideAllocations
{
public:
    COutsideAllocations()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~COutsideAllocations()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    COutsideAllocations(const COutsideAllocations&) = delete;
    COutsideAllocations& operator=(const COutsideAllocations&) = delete;
};

} // namespace Velmor::Testing
