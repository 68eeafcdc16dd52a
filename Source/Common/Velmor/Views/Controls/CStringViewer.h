#pragma once

#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/CBaseStringViewer.h"

namespace Velmor::DataModel::Controls
{

/** The read-only string controller of text widgets and string tooltips. */
class CStringViewer : public CBaseStringViewer, public virtual Core::TIConnect<IConstStringObject*>
{
public:
    explicit CStringViewer(IConstStringObject* object = nullptr) : CBaseStringViewer(object) {}

    void Connect(IConstStringObject* object) override { CBaseStringViewer::Connect(object); }
    void Disconnect() override { CBaseStringViewer::Connect(nullptr); }
};

/** The editable string controller of text fields and edit boxes; its gesture reaches the
    connected object, and an open gesture is ended when the control is disconnected. */
class CStringControl : public CBaseStringViewer,
                       public virtual IStringObject,
                       public virtual Core::TIConnect<IStringObject*>
{
public:
    explicit CStringControl(IStringObject* object = nullptr) : CBaseStringViewer(object), mWritable(object) {}
    ~CStringControl() override { CStringControl::Disconnect(); }

    void SetValue(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;
    void Connect(IStringObject* object) override;
    void Disconnect() override;

private:
    IStringObject* mWritable = nullptr;
};

} // namespace Velmor::DataModel::Controls
