#pragma once
// What the plug-in state harnesses share: an instance around their processor over folders that
// cannot exist, so no input reaches a file, and the state written as XML text.
#include "Support/FuzzHarness.h"
#include "Support/PluginRig.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <string>

namespace Velmor::Fuzz
{

template <class Processor>
struct TIsolatedPlugin
{
    Testing::CStaticSettings config{Testing::kUnreachableRoot, "fuzz", false};
    Testing::CPluginInstance instance{new Processor, config, "Fuzz"};
};

/** The state as text. A write that reports failure stops the run when mustWrite, else the text of
    what was written counts (values whose class writes nothing back are not the state's fault). */
inline std::string WriteStateText(Audio::Plugin::CAudioPluginInternalsBase& internals, const char* harness,
                                  bool mustWrite)
{
    Serialization::CXmlDataObject document("Preset");
    if (!internals.SerializeTo(document) && mustWrite)
        Fail(harness, "a state does not write");
    char* text = nullptr;
    if (!document.Print(text))
        Fail(harness, "a written state does not print");
    std::string result(text);
    delete[] text;
    return result;
}

} // namespace Velmor::Fuzz
