#pragma once

#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/CBaseParamTextViewer.h"

namespace Velmor::DataModel::Controls
{

/** The typed parameter text of the native text edit box. Typed text is parsed by the converter,
    limited to the parameter's range and written; text that does not parse, or parses to a value
    that is not finite ("nan", "inf"), writes nothing and the display returns to the value. */
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<IParamObject*>
{
public:
    explicit CParamTextControl(IParamObject* object = nullptr);
    ~CParamTextControl() override;

    void Connect(IParamObject* object) override;
    void BeginCapture() override;
    void SetValue(const char* text) override;
    void EndCapture() override;
    IParamObject* GetParam() override { return mWritable; }
    void Disconnect() override { Connect(nullptr); }

private:
    IParamObject* mWritable = nullptr;
};

} // namespace Velmor::DataModel::Controls
