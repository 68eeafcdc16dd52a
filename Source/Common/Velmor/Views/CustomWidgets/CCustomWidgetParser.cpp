/*
 * Turns a skin element into a custom widget in two passes. The pre-parse pass connects a temporary
 * widget just to record the ids it looks up. The build pass creates another widget, queues its
 * link command and works out its placement. When the command runs, it reaches the wrapper through
 * its life token, because the wrapper may have been destroyed in the meantime.
 */
#include "Velmor/Views/CustomWidgets/CCustomWidgetParser.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/Views/CustomWidgets/ICustomGraphics.h"
#include "Velmor/Views/CustomWidgets/ICustomWidget.h"
#include "Velmor/Views/CustomWidgets/ICustomWidgetFactory.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/GUI/IWidget.h"
#include "Velmor/Runtime/CDynamicObject.h"

namespace Velmor::AppEngine
{

bool CCustomWidgetConnect::Execute()
{
    // The token holds the wrapper's address until the wrapper's destructor sets it to null.
    CCustomWidgetWrapper* wrapper = *mWrapper;
    ICustomWidget* widget = wrapper != nullptr ? wrapper->GetCustomWidget() : nullptr;
    if (widget == nullptr)
        return false;
    CLinkGuiConnect connect(mFactory, *wrapper);
    IAppObjectsDictionary& objects = mFactory.GetObjects();
    bool offered = false;
    if (GUI::IWidget* host = wrapper->GetParentWidget(); host != nullptr)
    {
        auto* object = new Runtime::CDynamicObject(1);
        // The host is handed over as not owned, so dropping this object leaves the native widget
        // alone.
        object->AddInterface(new Core::TOwnership<GUI::IWidget>(host, false), kWidgetInterfaceId);
        // Another object under the id is left alone (and not removed afterwards).
        offered = objects.AddObject(kCurrentWidgetObjectId, object, 1);
    }
    // The build's log is lent for this one call; the previous log returns whether or not the
    // connection succeeds.
    Core::IMessageLog* previous = widget->SetMessageLog(mFactory.GetMessageLog());
    const bool connected = widget->ConnectToModel(connect);
    widget->SetMessageLog(previous);
    if (offered)
        objects.RemoveObject(kCurrentWidgetObjectId);
    return connected;
}

SCustomWidgetPlacement PlaceCustomWidget(const Containers::IConstNamedAttributes& attributes, ICustomWidget& widget)
{
    SCustomWidgetPlacement placement;
    ICustomGraphics* graphics = widget.GetGraphics();
    const int ownWidth = graphics != nullptr ? graphics->GetWidth() : 0;
    const int ownHeight = graphics != nullptr ? graphics->GetHeight() : 0;
    // An absent attribute and a written -1 read the same, and both take the graphics' own size.
    // With width 200 given and graphics answering -1 by 40, the size is 200 by 40, neither axis
    // fits its content, and explicitSize is true because it looks at the graphics' own answers.
    // Without graphics, absent attributes give 0 by 0.
    int width = Containers::GetIntAttribute(attributes, "width", -1);
    int height = Containers::GetIntAttribute(attributes, "height", -1);
    if (width == -1)
        width = ownWidth;
    if (height == -1)
        height = ownHeight;
    placement.size = Core::C2DSize(width, height);
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;
    placement.explicitSize = ownWidth == -1 || ownHeight == -1;
    placement.mouseSensitiveByDefault = widget.GetMouseHandler() != nullptr;
    return placement;
}

CCustomWidgetParser::CCustomWidgetParser(const char* elementName, const ICustomWidgetFactory* factory, bool owned)
    : mElementName(elementName != nullptr ? elementName : ""), mFactory(factory, owned)
{
}

CCustomWidgetParser::~CCustomWidgetParser() = default;

bool CCustomWidgetParser::PreParse(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes)
{
    ICustomWidget* widget = mFactory.Get() != nullptr ? mFactory.Get()->CreateWidget(attributes) : nullptr;
    if (widget == nullptr)
        return false;
    // The wrapper takes the widget and destroys it when this method returns, so nothing from this
    // pass reaches the build.
    CCustomWidgetWrapper wrapper(widget);
    CPreProGuiConnect connect(factory, wrapper);
    Core::IMessageLog* previous = widget->SetMessageLog(nullptr);
    // The result is ignored: the lookups made during the call are what counts, and the log is off
    // meanwhile.
    widget->ConnectToModel(connect);
    // Must be called here, because the wrapper's destructor does not disconnect the widget.
    widget->DisconnectFromModel();
    widget->SetMessageLog(previous);
    return true;
}

std::unique_ptr<CCustomWidgetWrapper> CCustomWidgetParser::Build(CSkinModelFactory& factory,
                                                                 const Containers::IConstNamedAttributes& attributes,
                                                                 SCustomWidgetPlacement& placement)
{
    ICustomWidget* widget = mFactory.Get() != nullptr ? mFactory.Get()->CreateWidget(attributes) : nullptr;
    // On this path placement keeps whatever the caller had in it.
    if (widget == nullptr)
        return nullptr;
    auto wrapper = std::make_unique<CCustomWidgetWrapper>(widget);
    // The command keeps a reference to the factory, which must therefore live until the command
    // has run; the wrapper itself may go earlier.
    factory.AddLinkCommand(new CCustomWidgetConnect(factory, *wrapper));
    placement = PlaceCustomWidget(attributes, *widget);
    wrapper->RegisterDisconnect(factory.GetModel());
    return wrapper;
}

} // namespace Velmor::AppEngine
