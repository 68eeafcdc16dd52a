/*
 * Rebuilds the whole joined text on each update and writes it to every target.
 */
#include "Velmor/DataModel/Objects/Strings/CMultipleCaptureStringLink.h"

#include <cstring>

namespace Velmor::DataModel::Objects
{

CMultipleCaptureStringLink::~CMultipleCaptureStringLink()
{
    // Disconnects while the strings used by Update still exist.
    Disconnect();
}

void CMultipleCaptureStringLink::SetSeparator(const char* separator)
{
    if (separator == nullptr)
        separator = "";
    // An unchanged separator must not rewrite the targets.
    if (std::strcmp(separator, mSeparator.GetString()) == 0)
        return;
    mSeparator.Assign(separator, true);
    UpdateAfterSettingChange();
}

void CMultipleCaptureStringLink::Update(IConstString* /*source*/)
{
    mJoined.Clear(false);
    for (int i = 0; i < GetSourceCount(); ++i)
    {
        if (i > 0)
            mJoined.Append(mSeparator, false);
        // A null text counts as empty but keeps its separator: "a", null, "c" with "-" gives
        // "a--c".
        const char* text = GetSource(i)->GetValue();
        mJoined.Append(text != nullptr ? text : "", false);
    }
    // A copy: writing a target that is also a source may run this again through its listeners.
    const Core::CCharString joined(mJoined);
    for (int i = 0; i < GetTargetCount(); ++i)
    {
        if (auto* target = GetTarget(i))
            target->SetValue(joined.GetString());
    }
}

} // namespace Velmor::DataModel::Objects
