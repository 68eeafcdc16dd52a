#pragma once

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::AppEngine
{

class ICustomWidget;

/** Makes the custom widgets of one skin element name. */
class ICustomWidgetFactory
{
public:
    /** For the product's own use; the skin builder never asks. */
    virtual const char* GetDescription() const = 0;
    /** A new widget for the element's attributes, handed over; null when none can be made. */
    virtual ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) const = 0;
    virtual ~ICustomWidgetFactory() = default;
};

} // namespace Velmor::AppEngine
