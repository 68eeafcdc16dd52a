#pragma once

#include "SkinUIFakes.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/Views/SkinUI/ISkinWidgetOpenList.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Layout/ILayoutCell.h"
#include "Velmor/Layout/ITableLayoutRow.h"
#include <functional>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Detail
{
inline void PrintTo(const SStackDepths& d, std::ostream* out)
{
    *out << "{cells " << d.cells << ", tables " << d.tables << ", 3D " << d.containers3D << ", widgets " << d.widgets
         << ", seconds " << d.seconds << ", fonts " << d.fonts << ", escapements " << d.escapements << ", colours "
         << d.textColors << ", menu items " << d.menuItems << ", open lists " << d.openLists << "}";
}
} // namespace Velmor::AppEngine::Detail

namespace Velmor::AppEngine::Testing
{

/** A message log's entries, each with its kind. */
inline std::string LogText(const CoreUtilities::CMemMessageLog& log)
{
    std::string text;
    for (const auto& entry : log.GetEntries())
        text += std::string(entry.type == 0 ? "E:" : entry.type == 1 ? "W:" : "I:") + entry.text.GetString() + "|";
    return text;
}

/** Which of its two widgets a host has. */
enum class EHost
{
    NativeAndLight,
    LightOnly,
    NativeOnly,
};

/** A parser that hands the build state's depths to a recorder after every end handler. */
class CRecordingParser final : public CSkinParser
{
public:
    using CSkinParser::CSkinParser;
    using CSkinParser::HasBeginHandler;

    CSkinUIFactory* mFactory = nullptr;
    std::vector<std::pair<std::string, Detail::SStackDepths>> mEnds;
    /** Called after every handled end, with the element's name. */
    std::function<void(const std::string&)> mOnEnd;

protected:
    bool DispatchElementEnd(const char* name, bool& handled) override
    {
        const bool ok = CSkinParser::DispatchElementEnd(name, handled);
        if (mFactory != nullptr && handled)
            mEnds.emplace_back(name, mFactory->GetElementsHandler().GetStackDepths());
        if (mOnEnd && handled)
            mOnEnd(name);
        return ok;
    }
};

/** A skin host of each kind, its data and a factory over a recording parser. */
class CSkinHost
{
public:
    explicit CSkinHost(EHost host)
        : mWidget(mSkinUI, host != EHost::LightOnly ? &mNative : nullptr, host != EHost::NativeOnly ? &mLight : nullptr)
    {
        mParser.mFactory = &mFactory;
    }
    // The model's objects may refer to the skin widget: they go first.
    ~CSkinHost() { mSkinUI.Unload(); }
    std::string Log() const
    {
        std::string text;
        for (const auto& entry : mLog.GetEntries())
        {
            const char* kind = entry.type == 0 ? "E:" : entry.type == 1 ? "W:" : "I:";
            text += (text.empty() ? "" : " | ") + std::string(kind) + entry.text.GetString();
        }
        return text;
    }

    CoreUtilities::CMemMessageLog mLog;
    Velmor::Testing::CManualTimerProvider mTimer;
    Velmor::Testing::CQueuedInvoker mInvoker;
    GUI::CWidget mNative;
    GUI::LightWidgets::CGraphicsLightWidget mLight{new Graphics::C2DEmptyGraphics(), true};
    CTestSkinUI mSkinUI{&mTimer, &mInvoker, &mLog};
    CTestSkinWidget mWidget;
    CRecordingParser mParser{&mLog};
    CSkinUIFactory mFactory{&mLog, mParser, mWidget};
};

} // namespace Velmor::AppEngine::Testing
