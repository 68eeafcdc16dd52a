#pragma once

#include "Velmor/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Velmor/Views/CustomWidgets/CCustomWidgetWrapper.h"
#include "Velmor/Views/CustomWidgets/IAppGuiConnect.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"

#include <memory>
#include <string>

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::AppEngine
{

class CSkinModelFactory;
class ICustomWidgetFactory;

/** The id under which the native widget hosting a custom widget is offered while it connects. */
inline constexpr const char* kCurrentWidgetObjectId = "velmorUI.current_widget";
/** The interface id of that widget in its dynamic object. */
inline constexpr const char* kWidgetInterfaceId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

/** A custom widget's connection: the model's objects as TModel finds them (the link stage's, or
    the pre-parse pass's recording of required ids) and the wrapper as its notifier. */
template <class TModel>
class TAppGuiConnect final : public IAppGuiConnect
{
public:
    TAppGuiConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper) : mModel(factory), mWrapper(wrapper) {}

    Runtime::IDynamicObject* FindObject(const char* id) override { return mModel.FindObject(id); }
    System::IThreadInvoker* GetThreadInvoker() override { return mModel.GetThreadInvoker(); }
    System::ITimerProvider* GetTimerProvider() override { return mModel.GetTimerProvider(); }
    IAppGuiNotifier& GetGuiNotifier() override { return mWrapper; }

private:
    TModel mModel;
    CCustomWidgetWrapper& mWrapper;
};
using CLinkGuiConnect = TAppGuiConnect<CLinkAppModel>;
using CPreProGuiConnect = TAppGuiConnect<CPreProAppModel>;

/** The link step of one custom widget: connects it with the build's log, with its host offered
    to the model for the duration of the call. False when the wrapper (or its widget) is gone. */
class CCustomWidgetConnect final : public Core::TIReturnCommand<bool>
{
public:
    CCustomWidgetConnect(CSkinModelFactory& factory, const CCustomWidgetWrapper& wrapper)
        : mFactory(factory), mWrapper(wrapper.GetLifeToken())
    {
    }
    bool Execute() override;

private:
    CSkinModelFactory& mFactory;
    std::shared_ptr<CCustomWidgetWrapper* const> mWrapper;
};

/** Where the skin builder puts a custom widget's light widget. */
struct SCustomWidgetPlacement
{
    /** -1 on an axis that fits its content. */
    Core::C2DSize size;
    bool fitWidth = false;
    bool fitHeight = false;
    /** The size becomes the layout cell's explicit size (when not both axes fit). */
    bool explicitSize = false;
    /** Before the element's "mouse_sensitive". */
    bool mouseSensitiveByDefault = false;
};

/** "width" and "height" (-1 when absent) against what the custom graphics answers. */
SCustomWidgetPlacement PlaceCustomWidget(const Containers::IConstNamedAttributes& attributes, ICustomWidget& widget);

/** One registered factory of custom widgets and the two passes of its element. */
class CCustomWidgetParser
{
public:
    CCustomWidgetParser(const char* elementName, const ICustomWidgetFactory* factory, bool owned);
    ~CCustomWidgetParser();
    CCustomWidgetParser(const CCustomWidgetParser&) = delete;
    CCustomWidgetParser& operator=(const CCustomWidgetParser&) = delete;

    const std::string& GetElementName() const { return mElementName; }

    /** The pre-parse pass (after the builder's common step): a throw-away widget connects in
        recording mode, so every id it asks for becomes required. False when none is made. */
    bool PreParse(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
    /** The build pass (after the builder read the common attributes): the wrapper, its link step
        queued and its disconnection registered with the model, and where it goes; null when the
        factory makes nothing. */
    std::unique_ptr<CCustomWidgetWrapper> Build(CSkinModelFactory& factory,
                                                const Containers::IConstNamedAttributes& attributes,
                                                SCustomWidgetPlacement& placement);

private:
    std::string mElementName;
    Core::TOwnership<const ICustomWidgetFactory> mFactory;
};

} // namespace Velmor::AppEngine
