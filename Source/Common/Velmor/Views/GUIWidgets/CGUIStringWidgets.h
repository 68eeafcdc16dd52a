#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Views/Controls/CStringViewer.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"

#include <functional>
#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

/** A string object's text, for reading only. */
class CGUIStringViewer : public GUI::CLightWidget
{
public:
    explicit CGUIStringViewer(Controls::IConstStringObject* string = nullptr, bool transparent = true);
    ~CGUIStringViewer() override;

    Graphics::I2DGraphics& GetGraphics() override { return mText; }
    Controls::CStringViewer& GetViewer() { return mViewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return mText; }

private:
    Controls::CStringViewer mViewer;
    Graphics::CTextDrawer mText;
};

/** Makes and shows the fine-edit dialog of a string at a point of the widget that asks for it;
    null when it cannot. By default the string's fine-edit panel; replaceable for tests. */
using StringEditorMaker = std::function<std::unique_ptr<GUI::CWindow>(
    GUI::CLightWidget& widget, Core::C2DPoint point, Controls::IStringObject& string)>;

/** A string object's text that a click opens for typing and a right press resets to the
    string's default text. */
class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
    explicit CGUIStringEditableViewer(Controls::IStringObject* string = nullptr, bool transparent = true);
    ~CGUIStringEditableViewer() override;

    Graphics::I2DGraphics& GetGraphics() override { return mText; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }

    Controls::CStringControl& GetControl() { return mControl; }
    Graphics::CTextDrawer& GetTextDrawer() { return mText; }
    /** The dialog opened by the last click, still owned after it closes; null before. */
    GUI::CWindow* GetEditor() { return mMouse.GetEditor(); }
    void SetEditorMaker(StringEditorMaker maker) { mMouse.SetEditorMaker(std::move(maker)); }

    class CMouseEvents final : public GUI::CMouseTarget
    {
    public:
        CMouseEvents(GUI::IMouseTarget* target, CGUIStringEditableViewer& widget);

        void OnLeftClick(GUI::IMouseEvent& event) override;
        void OnRightButtonDown(GUI::IMouseEvent& event) override;

        /** Replaces the dialog still owned by a fresh one at the event's position. */
        void OpenEditor(GUI::IMouseEvent& event);
        GUI::CWindow* GetEditor() { return mEditor.get(); }
        void SetEditorMaker(StringEditorMaker maker) { mMaker = std::move(maker); }

    private:
        CGUIStringEditableViewer& mWidget;
        StringEditorMaker mMaker;
        std::unique_ptr<GUI::CWindow> mEditor;
    };

private:
    Controls::CStringControl mControl;
    Graphics::CTextDrawer mText;
    CMouseEvents mMouse;
};

} // namespace Velmor::DataModel::GUIWidgets
