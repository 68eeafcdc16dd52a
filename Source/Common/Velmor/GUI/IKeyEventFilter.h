#pragma once

namespace Velmor::GUI
{

class IKeyEvent;

/** Chooses the key events a widget's key-down or key-up listeners hear. */
class IKeyEventFilter
{
public:
    virtual bool Accepts(const IKeyEvent& event) = 0;
    virtual ~IKeyEventFilter() = default;
};

} // namespace Velmor::GUI
