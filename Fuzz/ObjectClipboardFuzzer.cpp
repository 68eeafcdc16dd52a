// The object clipboard (text another application or a careless user put there): an item of any
// type name and content is queried, pasted into a memory data object and re-created as a
// function; what pastes is copied to another clipboard and pastes back without a change.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

VELMOR_FUZZ_TARGET(ObjectClipboard)
{
    Fuzz::CByteReader reader(data, size);
    // The type name: the framework's own form around a chosen name, or any text.
    static const char* const names[] = {"values", Math::IFunction::InterfaceId,
                                        "{00000000-0000-0000-0000-000000000000}"};
    const std::uint8_t selector = reader.Byte();
    std::string typeName;
    if (selector % 4 == 3)
        typeName = reader.Text(80);
    else
        typeName = std::string("_TarnwickAudio_-[Curve]-") + names[selector % 4];
    const std::size_t remaining = reader.GetRemaining();

    System::CMemoryClipboard clipboard;
    clipboard.SetData(data + (size - remaining), static_cast<int>(remaining), typeName.c_str());
    CObjectClipboard objects(clipboard);
    (void)objects.HasObject(nullptr, nullptr);
    (void)objects.HasObject("values", "Curve");
    (void)objects.HasCompatibleObject(Math::IFunction::InterfaceId, nullptr);
    if (void* created = objects.CreateObjectFromClipboard(Math::IFunction::InterfaceId, "Curve"))
    {
        const std::unique_ptr<Math::IFunction> function(static_cast<Math::IFunction*>(created));
        if (objects.Paste(*function, nullptr, "Curve"))
            (void)function->Evaluate(0.5);
    }

    CMemDataObject pasted;
    if (!objects.Paste(pasted, nullptr, nullptr))
        return 0;
    System::CMemoryClipboard otherClipboard;
    CObjectClipboard otherObjects(otherClipboard);
    if (!otherObjects.Copy(pasted, "values", "Curve"))
        return 0;
    CMemDataObject pastedBack;
    if (!otherObjects.Paste(pastedBack, "values", "Curve"))
        Fuzz::Fail("ObjectClipboard", "a copied object does not paste");
    const std::string difference = Fuzz::DescribeDifference(pasted, pastedBack);
    if (!difference.empty())
        Fuzz::Fail("ObjectClipboard", difference.c_str());
    return 0;
}
