// The skin widget's saved state (integer "version" and object "state", the model state of its
// skin), from the memory form of any XML text: read into a widget, written, read into a second
// widget and written again without a change; then restored into a loaded, open skin of a few
// persistent objects, whose captured state restores into another load of the same skin alike.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/CByteReader.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/HandScheduling.h"
#include "Support/MemDataComparison.h"
#include "Support/XmlInput.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <cstring>
#include <memory>

using namespace Velmor;

namespace
{

const char kSkin[] = "<SKIN width='20' height='10'>"
                     "<PARAM id='gain' min='-10' max='10' persistent='true'/>"
                     "<PARAM id='mode' type='enumeration' enum_values='a;b;c' persistent='true'/>"
                     "<STRING id='name' persistent='true'/><CURVE id='shape' persistent='true'/>"
                     "<ROW/></SKIN>";

struct SHost
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue queue;
    std::unique_ptr<AppEngine::CGUISkinWidget> widget =
        std::make_unique<AppEngine::CGUISkinWidget>(backend, nullptr, &queue, &timer);
    ~SHost()
    {
        widget.reset();
        queue.Drop();
    }
};

void Write(AppEngine::CGUISkinWidget& widget, Serialization::CMemDataObject& stream, const char* what)
{
    if (!widget.SerializeTo(stream))
        Fuzz::Fail("SkinWidgetState", what);
    int version = 0;
    if (!stream.ReadInt("version", version) || version != 2)
        Fuzz::Fail("SkinWidgetState", "the written state is not version 2");
}

} // namespace

VELMOR_FUZZ_TARGET(SkinWidgetState)
{
    Fuzz::CByteReader reader(data, size);
    Serialization::CMemDataObject input;
    if (!Fuzz::ReadMemDataInput(reader, input))
        return 0;

    Serialization::CMemDataObject stored;
    {
        SHost host;
        host.widget->DeSerializeFrom(input);
        Write(*host.widget, stored, "a state that read does not write");
    }
    Serialization::CMemDataObject again;
    {
        SHost host;
        host.widget->DeSerializeFrom(stored);
        Write(*host.widget, again, "a written state does not write again");
    }
    Fuzz::ExpectSameData("SkinWidgetState", stored, again, "read back:");

    // The state through a loaded skin: what the open skin captures restores alike.
    Fuzz::CTemporaryFile file("skin.xml");
    if (!file.Write(kSkin, std::strlen(kSkin)))
        return 0;
    Serialization::CMemDataObject captured;
    {
        SHost host;
        host.widget->DeSerializeFrom(stored);
        if (!host.widget->LoadSkin(file.GetPath(), 1.0) || !host.widget->CreateView({0, 0}))
            Fuzz::Fail("SkinWidgetState", "the harness skin does not load");
        Write(*host.widget, captured, "an open skin's state does not write");
        host.widget->UnloadSkin();
    }
    Serialization::CMemDataObject recaptured;
    {
        SHost host;
        host.widget->DeSerializeFrom(captured);
        if (!host.widget->LoadSkin(file.GetPath(), 1.0) || !host.widget->CreateView({0, 0}))
            Fuzz::Fail("SkinWidgetState", "the harness skin does not load again");
        Write(*host.widget, recaptured, "a restored skin's state does not write");
    }
    Fuzz::ExpectSameData("SkinWidgetState", captured, recaptured, "restored and captured:");
    return 0;
}
