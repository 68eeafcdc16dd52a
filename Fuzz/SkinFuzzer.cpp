// Skin text through the skin builder's loader, both passes, over a host with a native widget and a
// root light widget and its own skin data: whatever the text, the load leaves no entry on the build
// state's stacks, a failed load leaves nothing registered, no side of a container exceeds the
// skin bound, and at every element's end no open font or cell scaling exceeds its bound. The
// windows a skin opens are made on the headless display: no side of one exceeds the bound either.
#include "Support/FuzzHarness.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Common/Velmor/Views/SkinUI/SkinUIFakes.h"
#include "Support/HandScheduling.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/Views/SkinUI/ISkinWidgetOpenList.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Layout/ILayoutCell.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Layout/CBaseGroupLayoutCell.h"
#include "Velmor/Layout/ITableLayoutRow.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velmor;

namespace
{

AppEngine::CSkinParser::CLimits SkinFuzzLimits()
{
    AppEngine::CSkinParser::CLimits limits;
    limits.maxElements = 20000;
    limits.maxValueBytes = 8 << 20;
    limits.maxValueLength = 256 << 10;
    limits.maxIncludeDepth = 6;
    limits.maxElementDepth = 40;
    limits.maxDefinitionChain = 16;
    limits.maxTemplateRecursion = 12;
    limits.maxFileBytes = 64 << 10;
    limits.maxAttributeBytes = 4 << 10;
    limits.maxMarkupBytes = 16 << 10;
    return limits;
}

void CheckSkinStacksEmpty(AppEngine::CSkinUIFactory& factory, const char* when)
{
    if (!(factory.GetElementsHandler().GetStackDepths() == AppEngine::Detail::SStackDepths{}))
        Fuzz::Fail("Skin", (std::string("build-state entries left ") + when).c_str());
}

void CheckSkinSides(const std::vector<std::unique_ptr<Layout::ILayoutCell>>& cells)
{
    for (const auto& cell : cells)
    {
        const auto* group = dynamic_cast<const Layout::CBaseGroupLayoutCell*>(cell.get());
        if (group == nullptr)
            continue;
        const Core::C2DSize size = group->GetExplicitSize();
        if (size.width > AppEngine::Detail::kMaxSkinSide || size.height > AppEngine::Detail::kMaxSkinSide)
            Fuzz::Fail("Skin", "a side beyond the skin bound");
    }
}

/** Each window the skin opens gets a back buffer the size of its content (a root cell): only a skin
    whose root cells stay within a small budget opens. */
bool WithinOpeningBudget(const std::vector<std::unique_ptr<Layout::ILayoutCell>>& cells)
{
    if (cells.size() > 32)
        return false;
    double pixels = 0.0;
    for (const auto& cell : cells)
    {
        const Core::C2DSize size = cell->GetSize();
        const double scaling = cell->GetTotalScaling();
        pixels += std::max(0.0, size.width * scaling) * std::max(0.0, size.height * scaling);
    }
    return pixels <= 4e6;
}

void CheckWindowSides(const Platform::HeadlessGUI::CHeadlessBackend& backend)
{
    for (GUI::Private::BackendWindow id = 1; id <= 4096; ++id)
        if (const auto* window = backend.FindWindow(id); window != nullptr)
            if (window->frame.width > AppEngine::Detail::kMaxSkinSide ||
                window->frame.height > AppEngine::Detail::kMaxSkinSide)
                Fuzz::Fail("Skin", "a window side beyond the skin bound");
}

/** Checks the open fonts and cells at each element's end, before the end pops them. */
class CSkinFuzzParser final : public AppEngine::CSkinParser
{
public:
    using CSkinParser::CSkinParser;
    AppEngine::CSkinUIFactory* mFactory = nullptr;

protected:
    bool DispatchElementEnd(const char* name, bool& handled) override
    {
        if (mFactory != nullptr)
        {
            const AppEngine::Detail::CSkinBuildState& state = mFactory->GetElementsHandler().GetBuildState();
            for (const auto& font : state.mFonts)
                if (font.font.size < 0 || font.font.size > AppEngine::Detail::kMaxSkinFontSize)
                    Fuzz::Fail("Skin", "a font size beyond the skin bound");
            for (const Layout::ILayoutCell* cell : state.mCells)
                if (cell != nullptr && !(cell->GetScaling() > 0.0 && cell->GetScaling() <= AppEngine::Detail::kMaxSkinScaling))
                    Fuzz::Fail("Skin", "a cell scaling beyond the skin bound");
        }
        return CSkinParser::DispatchElementEnd(name, handled);
    }
};

} // namespace

VELMOR_FUZZ_TARGET(Skin)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CoreUtilities::CMemMessageLog log;
    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue invoker;
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    GUI::CWidget native;
    GUI::LightWidgets::CGraphicsLightWidget light(new Graphics::C2DEmptyGraphics(), true);
    const GUI::CGUIContext context(backend);
    AppEngine::Testing::CTestSkinUI skin(&timer, &invoker, &log);
    skin.mContext = &context;
    AppEngine::Testing::CTestSkinWidget host(skin, &native, &light);
    host.mOpacity = 1.0;
    host.mOnOpacity = [](double opacity) {
        if (!(opacity >= 0.0 && opacity <= 1.0))
            Fuzz::Fail("Skin", "an opacity outside 0 to 1");
    };
    CSkinFuzzParser parser(&log);
    parser.SetLimits(SkinFuzzLimits());
    AppEngine::CSkinUIFactory factory(&log, parser, host);
    parser.mFactory = &factory;

    const bool loaded = factory.LoadFromString(text.c_str(), nullptr);
    CheckSkinStacksEmpty(factory, "after the load");
    if (!loaded && !skin.mRootCells.empty())
        Fuzz::Fail("Skin", "a failed load left cells registered");
    if (!loaded && (!skin.mFontFiles.empty() || !skin.mCloseCommands.empty()))
        Fuzz::Fail("Skin", "a failed load left fonts or tooltips registered");
    CheckSkinSides(skin.mRootCells);
    // The skin opens: its windows and their content are made.
    if (WithinOpeningBudget(skin.mRootCells))
    {
        skin.mOpenList.Run();
        CheckWindowSides(backend);
    }
    factory.Reset();
    CheckSkinStacksEmpty(factory, "after the reset");
    skin.Unload();
    return 0;
}
