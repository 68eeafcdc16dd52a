/*
 * Renders a scene under a camera viewpoint and turns mouse input into changes of that viewpoint.
 * Setters, gestures and the reset write the translation and rotation arrays, invalidate the widget
 * and raise the events of the components; the next frame rebuilds the matrix from those arrays.
 * Pan and Rotate map window points through the projection that InitGL set, so they make the
 * context current to read it. RotationMatrix and RotationAngles must keep the same convention,
 * because Rotate multiplies matrices but stores angles.
 */
#include "Velmor/Views/OpenGL/COpenGLWidget.h"

#include "Velmor/GUI/IEvent.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Velmor::GUI::OpenGL
{

namespace
{

constexpr double kDegreesToRadians = 0.017453292519943295;
// 180 / pi, about 57.29578. Angles are stored in radians and cross the public setters and getters
// in degrees, so 90 is kept as about 1.5708.
constexpr double kRadiansToDegrees = 180.0 * 0.3183098861837907;
// Below this a sphere vector or an axis counts as zero.
constexpr double kTinyLength = 4.37114e-5;

using CMatrix = std::array<double, 16>;

CMatrix Identity()
{
    CMatrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Column-major product p * q: row r, column c sits at c * 4 + r, so row 1, column 2 is element 9.
// Applied to a vector, q acts first.
CMatrix Multiply(const CMatrix& p, const CMatrix& q)
{
    CMatrix out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += p[static_cast<std::size_t>(k * 4 + r)] * q[static_cast<std::size_t>(c * 4 + k)];
            out[static_cast<std::size_t>(c * 4 + r)] = sum;
        }
    return out;
}

/** A window point on the trackball's unit sphere around (cx, cy). */
std::array<double, 3> SpherePoint(double px, double py, double cx, double cy, double w, double h)
{
    // Half the window spans one radius: with w = 101 and cx = 50, px = 100 gives x = 1. The minus
    // in y makes up positive.
    const double x = 2.0 * (px - cx) / (w - 1.0);
    const double y = -2.0 * (py - cy) / (h - 1.0);
    const double zz = 1.0 - x * x - y * y;
    // Points outside the ball fall to its rim: x = 3, y = 4 gives zz = -24, so z = 0 and the
    // result is (0.6, 0.8, 0).
    const double z = zz > 0.0 ? std::sqrt(zz) : 0.0;
    const double length = std::sqrt(x * x + y * y + z * z);
    // Negated so that a NaN length also gives the zero vector, which Rotate then finds to have no
    // axis.
    if (!(length > kTinyLength))
        return {0.0, 0.0, 0.0};
    return {x / length, y / length, z / length};
}

} // namespace

std::array<float, 16> RotationMatrix(double rx, double ry, double rz)
{
    // The factors a, b and c turn about x, y and z, clockwise for a positive angle when looking
    // from the positive axis towards the origin; a vertex meets the z turn first. RotationAngles
    // relies on the resulting elements: m[8] = -sin(ry), m[9] = sin(rx) * cos(ry), m[4] = cos(ry)
    // * sin(rz).
    CMatrix a = Identity();
    a[5] = std::cos(rx);
    a[6] = -std::sin(rx);
    a[9] = std::sin(rx);
    a[10] = std::cos(rx);
    CMatrix b = Identity();
    b[0] = std::cos(ry);
    b[2] = std::sin(ry);
    b[8] = -std::sin(ry);
    b[10] = std::cos(ry);
    CMatrix c = Identity();
    c[0] = std::cos(rz);
    c[1] = -std::sin(rz);
    c[4] = std::sin(rz);
    c[5] = std::cos(rz);
    const CMatrix product = Multiply(Multiply(a, b), c);
    std::array<float, 16> out{};
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = static_cast<float>(product[i]);
    return out;
}

std::array<double, 3> RotationAngles(const std::array<float, 16>& m)
{
    // Rounding can put m8 just beyond +-1, where asin has no answer.
    const double m8 = std::clamp(static_cast<double>(m[8]), -1.0, 1.0);
    // Here cos(ry) is positive and cancels inside atan2. For example, m8 = -0.5 gives ry = 30
    // degrees; ry always comes back within a quarter turn either way.
    if (m8 != -1.0 && m8 != 1.0)
        return {std::atan2(m[9], m[10]), -std::asin(m8), std::atan2(m[4], m[0])};
    // Looking straight along y only rx - rz (m8 = -1) or rx + rz (m8 = 1) counts; the sign keeps
    // atan2 on the right half turn for the second.
    return {std::atan2(-m8 * m[1], -m8 * m[2]), -m8 * 1.5707963267948966, 0.0};
}

COpenGLWidget::COpenGLWidget() = default;

COpenGLWidget::~COpenGLWidget() = default;

// Index 0 to 2 is tx, ty, tz and 3 to 5 is rx, ry, rz in radians; the same index picks the event.
// An equal value neither redraws nor notifies, and the new one is stored first so that listeners
// read it.
void COpenGLWidget::SetComponent(int index, float value)
{
    float& stored = index < 3 ? mT[static_cast<std::size_t>(index)] : mR[static_cast<std::size_t>(index - 3)];
    if (stored == value)
        return;
    stored = value;
    InvalidateAll();
    mEvents[static_cast<std::size_t>(index)].Notify();
}

void COpenGLWidget::SetTx(float tx) { SetComponent(0, tx); }
void COpenGLWidget::SetTy(float ty) { SetComponent(1, ty); }
void COpenGLWidget::SetTz(float tz) { SetComponent(2, tz); }
void COpenGLWidget::SetRx(float degrees) { SetComponent(3, static_cast<float>(degrees * kDegreesToRadians)); }
void COpenGLWidget::SetRy(float degrees) { SetComponent(4, static_cast<float>(degrees * kDegreesToRadians)); }
void COpenGLWidget::SetRz(float degrees) { SetComponent(5, static_cast<float>(degrees * kDegreesToRadians)); }
float COpenGLWidget::GetRx() const { return static_cast<float>(mR[0] * kRadiansToDegrees); }
float COpenGLWidget::GetRy() const { return static_cast<float>(mR[1] * kRadiansToDegrees); }
float COpenGLWidget::GetRz() const { return static_cast<float>(mR[2] * kRadiansToDegrees); }
void COpenGLWidget::SetDefaultRx(float degrees) { mDefaultR[0] = static_cast<float>(degrees * kDegreesToRadians); }
void COpenGLWidget::SetDefaultRy(float degrees) { mDefaultR[1] = static_cast<float>(degrees * kDegreesToRadians); }
void COpenGLWidget::SetDefaultRz(float degrees) { mDefaultR[2] = static_cast<float>(degrees * kDegreesToRadians); }

// Ratios have no event of their own, so a change only asks for a redraw.
void COpenGLWidget::SetRatio(std::size_t index, float ratio)
{
    if (ratio == mRatios[index])
        return;
    mRatios[index] = ratio;
    InvalidateAll();
}

void COpenGLWidget::SetXRatio(float ratio) { SetRatio(0, ratio); }
void COpenGLWidget::SetYRatio(float ratio) { SetRatio(1, ratio); }
void COpenGLWidget::SetZRatio(float ratio) { SetRatio(2, ratio); }

void COpenGLWidget::ResetViewpoint()
{
    // Both arrays are replaced before the first event, so a listener to one component already
    // finds the others at their defaults. The ratios are not part of the reset.
    mT = mDefaultT;
    mR = mDefaultR;
    InvalidateAll();
    for (Core::CEventProvider& event : mEvents)
        event.Notify();
}

void COpenGLWidget::InitGL()
{
    const Core::C2DSize size = GetSize();
    glViewport(0, 0, size.width, size.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 300 x 200 widget gives an aspect of 1.5. The height must not be 0; RenderFrame and
    // OnMouseMove turn such sizes away before they get here.
    gluPerspective(45.0, static_cast<float>(size.width) / static_cast<float>(size.height), static_cast<double>(0.1f), 100.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Line, point and polygon smoothing put edge coverage into alpha, so without blending the
    // smoothing below would not show.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_MULTISAMPLE);
}

void COpenGLWidget::RenderGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // OpenGL applies the last call to a vertex first: scale, rotation, translation. With ratio
    // 0.5, no rotation and tx = 3, a vertex at x = 2 lands at 4.
    glTranslatef(mT[0], mT[1], mT[2]);
    const std::array<float, 16> rotation = RotationMatrix(mR[0], mR[1], mR[2]);
    glMultMatrixf(rotation.data());
    glScalef(mRatios[0], mRatios[1], mRatios[2]);
    DrawScene();
    glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
    glPushMatrix();
    glTranslatef(-1.5f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    const float base[4][3] = {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    // Neighbouring sides meet in one colour: side 0 ends blue at corner 1, where side 1 starts
    // blue. The % 4 closes side 3 back to corner 0.
    for (int side = 0; side < 4; ++side)
    {
        const float* p = base[side];
        const float* q = base[(side + 1) % 4];
        glColor3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        side % 2 == 0 ? glColor3f(0, 1, 0) : glColor3f(0, 0, 1);
        glVertex3fv(p);
        side % 2 == 0 ? glColor3f(0, 0, 1) : glColor3f(0, 1, 0);
        glVertex3fv(q);
    }
    glEnd();
    glTranslatef(3.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    // One colour per face: the corner indices of each face into the cube's eight corners.
    const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {3, 7, 6, 2}, {0, 1, 5, 4}, {5, 1, 2, 6}, {0, 4, 7, 3}};
    const float colours[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}, {0, 0, 1}, {1, 0, 1}};
    for (int f = 0; f < 6; ++f)
    {
        glColor3fv(colours[f]);
        for (int corner : faces[f])
            glVertex3fv(corners[corner]);
    }
    glEnd();
    glPopMatrix();
}

bool COpenGLWidget::MakeCurrentAndReadCamera(int viewport[4], double projection[16])
{
    // MakeCurrent may run InitGL for a new size, so only a read after it gets the camera that
    // matches the window.
    if (!MakeCurrent())
        return false;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    return true;
}

void COpenGLWidget::Pan(Core::C2DPoint from, Core::C2DPoint to)
{
    GLint viewport[4] = {};
    GLdouble projection[16] = {};
    if (!MakeCurrentAndReadCamera(viewport, projection))
        return;
    // The camera is copied by now, and gluUnProject works on those arrays alone.
    ReleaseCurrent();
    const CMatrix model = Identity();
    // Where the point's viewing ray meets the plane z = tz.
    auto onPlane = [&](Core::C2DPoint p, double& x, double& y) {
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        // Depths 0 and 1 give the ray's points on the near and far planes. The identity model
        // keeps them in camera space, where mT moves the scene.
        gluUnProject(p.x, p.y, 0.0, model.data(), projection, viewport, &x0, &y0, &z0);
        gluUnProject(p.x, p.y, 1.0, model.data(), projection, viewport, &x1, &y1, &z1);
        if (z0 == z1)
        {
            x = y = 0.0;
            return;
        }
        // With z0 = -0.1, z1 = -100 and tz = -5, t is 4.9 / 99.9, about 0.049.
        const double t = (z0 - mT[2]) / (z0 - z1);
        x = x0 + t * (x1 - x0);
        y = y0 + t * (y1 - y0);
    };
    double lastX = 0, lastY = 0, x = 0, y = 0;
    onPlane(from, lastX, lastY);
    onPlane(to, x, y);
    // The window's y axis points down.
    SetComponent(0, static_cast<float>(mT[0] + (x - lastX)));
    SetComponent(1, static_cast<float>(mT[1] + (lastY - y)));
}

// Lifts both points onto a sphere, finds the turn that carries the first to the second, puts it in
// front of the current rotation and converts the product back to angles.
void COpenGLWidget::Rotate(Core::C2DPoint from, Core::C2DPoint to)
{
    GLint viewport[4] = {};
    GLdouble projection[16] = {};
    if (!MakeCurrentAndReadCamera(viewport, projection))
        return;
    const CMatrix model = Identity();
    double wx = 0, wy = 0, wz = 0;
    gluProject(mT[0], mT[1], mT[2], model.data(), projection, viewport, &wx, &wy, &wz);
    const Core::C2DSize size = GetSize();
    const double w = size.width;
    const double h = size.height;
    const double cx = wx;
    // gluProject counts y from the bottom, mouse positions from the top.
    const double cy = h - wy;
    const auto a = SpherePoint(from.x, from.y, cx, cy, w, h);
    const auto b = SpherePoint(to.x, to.y, cx, cy, w, h);
    const double dot = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
    const double angle = std::acos(dot) * kRadiansToDegrees;
    double axis[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // The length is the sine of the angle between the points, so equal or opposite points give no
    // usable axis and the viewpoint stays.
    if (!(length > kTinyLength))
    {
        ReleaseCurrent();
        return;
    }
    for (double& component : axis)
        component /= length;
    glMatrixMode(GL_MODELVIEW);
    // The modelview stack serves as a calculator, and the pop restores it. The new turn stands
    // left of the old rotation, so it acts about the screen's axes. The context must stay current
    // until the product is read back.
    glPushMatrix();
    glLoadIdentity();
    glRotatef(static_cast<float>(angle), static_cast<float>(axis[0]), static_cast<float>(axis[1]),
              static_cast<float>(axis[2]));
    const std::array<float, 16> rotation = RotationMatrix(mR[0], mR[1], mR[2]);
    glMultMatrixf(rotation.data());
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    glPopMatrix();
    ReleaseCurrent();
    const std::array<double, 3> angles = RotationAngles(m);
    // Written straight to mR rather than through SetComponent, so listeners find all three angles
    // in step.
    for (std::size_t i = 0; i < 3; ++i)
        mR[i] = static_cast<float>(angles[i]);
    InvalidateAll();
    mEvents[3].Notify();
    mEvents[4].Notify();
    mEvents[5].Notify();
}

void COpenGLWidget::CMouseTarget::OnLeftButtonDown(IMouseEvent& event)
{
    // This capture stays open until OnLeftButtonUp, which makes the whole drag one gesture.
    mWidget.mCapture.BeginCapture();
    mLast = event.GetPosition();
    mDragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(IMouseEvent&)
{
    // Only a drag that began here ends a gesture.
    if (!mDragging)
        return;
    mDragging = false;
    mWidget.mCapture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(IMouseEvent&)
{
    mWidget.mCapture.BeginCapture();
    mWidget.ResetViewpoint();
    mWidget.mCapture.EndCapture();
}

bool COpenGLWidget::CMouseTarget::OnMouseMove(IMouseEvent& event)
{
    if (!mDragging)
        return true;
    const Core::C2DPoint p = event.GetPosition();
    const Core::C2DSize size = mWidget.GetSize();
    // SpherePoint divides by w - 1 and h - 1, which would be 0 for a side of one pixel.
    if (size.width >= 2 && size.height >= 2)
    {
        if (event.IsKeyDown(kModifierCtrl) || (event.IsButtonDown(0) && event.IsButtonDown(2)))
            mWidget.Pan(mLast, p);
        else
            mWidget.Rotate(mLast, p);
    }
    // Pan and Rotate work on the step since the previous move, so the point advances even when the
    // size was too small.
    mLast = p;
    return true;
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(IMouseWheelEvent& event)
{
    mWidget.mCapture.BeginCapture();
    const float step = event.IsKeyDown(kModifierShift) ? 0.03f : 0.3f;
    // A delta of 1 takes tz from -5 to -5.3, or to -5.03 with Shift. The clamp below keeps -10 to
    // 0 and sends NaN to -10.
    float tz = mWidget.mT[2] - static_cast<float>(event.GetWheelDelta()) * step;
    if (!(tz > -10.0f))
        tz = -10.0f;
    else if (tz >= 0.0f)
        tz = 0.0f;
    mWidget.SetComponent(2, tz);
    mWidget.mCapture.EndCapture();
}

} // namespace Velmor::GUI::OpenGL
