/*
 * Relays events from a connected curve or surface object, and from its axis configurations, to
 * whoever listens to the viewer. The shared template holds the object pointer, one
 * CParamViewerConfig per axis and five event providers; CCurveViewer uses it with two axes and
 * CSurfaceViewer with three. Incoming events reach small private handlers that notify the viewer's
 * own providers, so a listener subscribes to the viewer and not to the object behind it. Getters
 * hand out the providers and the axis configurations directly, so a caller changes an axis by
 * writing to its configuration.
 */
#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IUpdate.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/Controls/ICurveViewer.h"

#include <array>
#include <memory>

namespace Velmor::DataModel::Controls
{

/** What the curve and the surface viewer share: N axis configurations whose events the viewer
    relays, and the three listeners on the connected object (not owned). */
template <int N, class TObject>
class TAxesViewer
{
public:
    TAxesViewer();
    ~TAxesViewer();
    // The listeners call back into this very object, so a copy would leave them aimed at the
    // source.
    TAxesViewer(const TAxesViewer&) = delete;
    TAxesViewer& operator=(const TAxesViewer&) = delete;

protected:
    /** Listens to a new object (or none), detaching the axes for none; answers whether one is
        connected. */
    bool Attach(TObject* object);

    // Null while nothing is connected, so each use must test it first.
    TObject* mObject = nullptr;
    // The index is the axis: 0 for X, 1 for Y and, in the surface viewer, 2 for Z.
    std::array<CParamViewerConfig, N> mConfigs;
    Core::CEventProvider mChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Core::CEventProvider mConfigChanged;
    Core::CEventProvider mZoomChanged;

private:
    void OnObjectValueChanged() { mChanged.Notify(); }
    void OnBeginCapture() { mBeginCapture.Notify(); }
    void OnEndCapture() { mEndCapture.Notify(); }
    void OnConfigChanged()
    {
        // Two events in a fixed order: those who follow the axes hear first, then those who only
        // want to know that something changed.
        mConfigChanged.Notify();
        mChanged.Notify();
    }
    // Raises the zoom event alone, without a general change; CParamViewerConfig::SetZoom follows
    // its zoom event with a config event of its own.
    void OnZoomChanged() { mZoomChanged.Notify(); }
    void DropObjectListeners();

    // The object listeners are held by pointer, so they can be absent while no object is
    // connected; the two axis listeners below live as long as the viewer.
    std::unique_ptr<Core::TCommand<TAxesViewer>> mValueListener;
    std::unique_ptr<Core::TCommand<TAxesViewer>> mBeginListener;
    std::unique_ptr<Core::TCommand<TAxesViewer>> mEndListener;
    // One command serves all the axes and its handler takes no argument, so it cannot tell which
    // axis changed.
    Core::TCommand<TAxesViewer> mConfigListener;
    Core::TCommand<TAxesViewer> mZoomListener;
};

/** The controller of curve graphs, grids and scales. */
class CCurveViewer : private TAxesViewer<2, IConstCurveObject>,
                     public virtual ICurveViewer,
                     public virtual Core::IUpdate,
                     public virtual Core::TIConnect<IConstCurveObject*>
{
public:
    explicit CCurveViewer(IConstCurveObject* curve = nullptr);
    ~CCurveViewer() override;

    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    // The viewer keeps no capture flag of its own: it asks the object, and answers false with none
    // connected.
    bool IsCapturing() const override { return mObject != nullptr && mObject->IsCapturing(); }
    void SetVertical(bool vertical) override;
    bool IsVertical() const override { return mVertical; }
    const IParamViewerConfig& GetXConfig() const override { return mConfigs[0]; }
    IParamViewerConfig& GetXConfig() override { return mConfigs[0]; }
    const IParamViewerConfig& GetYConfig() const override { return mConfigs[1]; }
    IParamViewerConfig& GetYConfig() override { return mConfigs[1]; }
    IConstCurveObject* GetCurve() override { return mObject; }
    double GetPositionAt(bool clamp, double xPosition) const override;
    void ResetPositionsCount() override;
    Core::IEventProvider* GetChangedEventProvider() override { return &mChanged; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mConfigChanged; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mZoomChanged; }

    void Connect(IConstCurveObject* curve) override;
    void Disconnect() override { Attach(nullptr); }
    // Changes no state here; it only makes the listeners read the curve again.
    void Update() override { mChanged.Notify(); }

private:
    bool mVertical = false;
};

/** The controller of surface colour maps. */
class CSurfaceViewer : private TAxesViewer<3, IConstSurfaceObject>,
                       public virtual ISurfaceViewer,
                       public virtual Core::IUpdate,
                       public virtual Core::TIConnect<IConstSurfaceObject*>
{
public:
    explicit CSurfaceViewer(IConstSurfaceObject* surface = nullptr);
    ~CSurfaceViewer() override;

    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mObject != nullptr && mObject->IsCapturing(); }
    const IParamViewerConfig& GetXConfig() const override { return mConfigs[0]; }
    IParamViewerConfig& GetXConfig() override { return mConfigs[0]; }
    const IParamViewerConfig& GetYConfig() const override { return mConfigs[1]; }
    IParamViewerConfig& GetYConfig() override { return mConfigs[1]; }
    const IParamViewerConfig& GetZConfig() const override { return mConfigs[2]; }
    IParamViewerConfig& GetZConfig() override { return mConfigs[2]; }
    double GetPositionAt(bool clamp, double xPosition, double yPosition) const override;
    void ResetPositionsCount() override;
    Core::IEventProvider* GetChangedEventProvider() override { return &mChanged; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mConfigChanged; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mZoomChanged; }
    IConstSurfaceObject* GetSurface() override { return mObject; }

    // Connecting and disconnecting both go through SetSurface, where null stands for no surface.
    void Connect(IConstSurfaceObject* surface) override { SetSurface(surface); }
    void Disconnect() override { SetSurface(nullptr); }
    void Update() override { mChanged.Notify(); }
    void SetSurface(IConstSurfaceObject* surface);
};

} // namespace Velmor::DataModel::Controls
