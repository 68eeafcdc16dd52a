#pragma once

/** Forward names of the toolkit's run loop and display backend, for headers that hold a pointer to
    one; GUIBackend.h gives the whole public face. */
namespace Velmor::GUI
{
namespace Private
{
class CGUIRunLoop;
class IGUIBackend;
} // namespace Private
using Private::CGUIRunLoop;
using Private::IGUIBackend;
} // namespace Velmor::GUI
