#pragma once

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <cstdint>

namespace Velmor::DataModel::GUIWidgets::Testing
{

/** A panel of one colour holding a hand-built tree; it takes no focus. */
class CTreePanel final : public GUI::CLightWidget
{
public:
    CTreePanel(Core::C2DSize size, std::uint8_t r, std::uint8_t g, std::uint8_t b) : mDrawer(r, g, b, true)
    {
        mDrawer.SetSize(size);
        ConnectGraphics();
        SetAcceptFocus(false);
    }
    ~CTreePanel() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }

private:
    Graphics::CColorDrawer mDrawer;
};

/** One input for the host's window, through the backend, a second after the one before (so no
    clicks pair up). */
inline void SendInput(Platform::HeadlessGUI::CHeadlessBackend& backend, GUI::CLightWidgetAdapter& host, std::int64_t& time,
                      GUI::Private::EBackendInput kind, int x, int y, int button, std::uint32_t buttons)
{
    GUI::Private::SBackendInput input;
    input.kind = kind;
    input.window = host.GetWindow();
    input.x = x;
    input.y = y;
    input.button = button;
    input.buttons = buttons;
    input.timeMs = (time += 1000);
    backend.Send(input);
}

} // namespace Velmor::DataModel::GUIWidgets::Testing
