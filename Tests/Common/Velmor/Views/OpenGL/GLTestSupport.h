#pragma once

#include "Platform/OffscreenGL/OffscreenGL.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/IEvent.h"

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace Velmor::GUI::OpenGL::Testing
{

/** A 64 x 64 context current for the scope of the object (none when the driver offers none).
    One context serves every test and is never destroyed: Mesa 22 frees its feedback-mode stage
    only with the display, not with the context. */
class CCurrentGLContext
{
public:
    CCurrentGLContext() : mContext(Shared())
    {
        if (mContext != nullptr && !mContext->MakeCurrent(64, 64))
            mContext = nullptr;
    }
    ~CCurrentGLContext()
    {
        if (mContext != nullptr)
            mContext->Release();
    }
    CCurrentGLContext(const CCurrentGLContext&) = delete;
    CCurrentGLContext& operator=(const CCurrentGLContext&) = delete;
    explicit operator bool() const { return mContext != nullptr; }

private:
    static Platform::OffscreenGL::CContext* Shared()
    {
        static Platform::OffscreenGL::CContext* const shared = [] {
            const Platform::OffscreenGL::SPixelFormat format{24, 0};
            return Platform::OffscreenGL::CContext::Create(std::span(&format, 1)).release();
        }();
        return shared;
    }

    Platform::OffscreenGL::CContext* mContext;
};

/** Counts the notifications of the events it listens to. */
class CCountCommand : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class CNoNativeInput final : public INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

/** A mouse or wheel event with the buttons (0 left, 1 right, 2 middle) and modifiers held. */
class CMouseTestEvent final : public IMouseEvent, public IMouseWheelEvent
{
public:
    CMouseTestEvent(Core::C2DPoint position, std::initializer_list<EModifierKey> keys = {},
                    std::initializer_list<int> buttons = {0})
        : mPosition(position), mKeys(keys), mButtons(buttons)
    {
    }
    static CMouseTestEvent Wheel(int delta, std::initializer_list<EModifierKey> keys = {})
    {
        CMouseTestEvent event(Core::C2DPoint(), keys, {});
        event.mDelta = delta;
        return event;
    }
    INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPosition; }
    bool IsKeyDown(EModifierKey key) const override { return mKeys.count(key) != 0; }
    bool IsButtonDown(std::int32_t button) const override { return mButtons.count(button) != 0; }
    bool IsAnyButtonDown() const override { return !mButtons.empty(); }
    std::int32_t GetWheelDelta() const override { return mDelta; }

private:
    CNoNativeInput mNative;
    Core::C2DPoint mPosition;
    std::set<EModifierKey> mKeys;
    std::set<int> mButtons;
    int mDelta = 0;
};

struct SFeedbackVertex
{
    std::array<double, 3> position;
    std::array<double, 4> color;
};

/** One primitive as OpenGL's feedback mode reports it (quads arrive as two triangles). */
struct SFeedbackPrimitive
{
    GLfloat token;
    std::vector<SFeedbackVertex> vertices;
};

/** What the drawing sends to OpenGL, in object coordinates between -1 and 2 on every axis (the
    identity model matrix), read back through feedback mode. Empty when the buffer of `capacity`
    floats overflowed. Needs a current context. */
template <class Draw>
std::vector<SFeedbackPrimitive> Feedback(Draw&& draw, std::size_t capacity = 1 << 16)
{
    std::vector<GLfloat> buffer(capacity);
    glViewport(0, 0, 300, 300);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 2, -1, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFeedbackBuffer(static_cast<GLsizei>(capacity), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    std::vector<SFeedbackPrimitive> primitives;
    if (count < 0)
        return primitives;
    auto vertex = [&](std::size_t& at) {
        SFeedbackVertex v{};
        // Window (0..300, depth 0..1) back to the orthographic box.
        v.position = {buffer[at] / 100.0 - 1.0, buffer[at + 1] / 100.0 - 1.0, 2.0 - 4.0 * buffer[at + 2]};
        v.color = {buffer[at + 3], buffer[at + 4], buffer[at + 5], buffer[at + 6]};
        at += 7;
        return v;
    };
    for (std::size_t at = 0; at < static_cast<std::size_t>(count);)
    {
        SFeedbackPrimitive primitive{buffer[at++], {}};
        std::size_t vertices = 0;
        if (primitive.token == GL_POINT_TOKEN)
            vertices = 1;
        else if (primitive.token == GL_LINE_TOKEN || primitive.token == GL_LINE_RESET_TOKEN)
            vertices = 2;
        else if (primitive.token == GL_POLYGON_TOKEN)
            vertices = static_cast<std::size_t>(buffer[at++]);
        else
            break;
        for (std::size_t i = 0; i < vertices; ++i)
            primitive.vertices.push_back(vertex(at));
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

} // namespace Velmor::GUI::OpenGL::Testing
