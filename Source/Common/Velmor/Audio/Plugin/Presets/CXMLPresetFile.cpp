/*
 * Ties a listed file to whichever loader is to read it, passing on its path, context and global
 * index; it parses nothing itself.
 */
#include "Velmor/Audio/Plugin/Presets/CXMLPresetFile.h"

#include "Velmor/Audio/Plugin/Detail/IPresetFileLoader.h"

namespace Velmor::Audio::Plugin
{

bool CXMLPresetFile::LoadWithContext(const char* context)
{
    return mOwner != nullptr && LoadThrough(*mOwner, context);
}

bool CXMLPresetFile::LoadThrough(Detail::IPresetFileLoader& loader, const char* context) const
{
    return loader.LoadPresetFileAt(mPath.GetPath(), context, mIndex);
}

void CXMLPresetFile::SetFile(int index, const char* path)
{
    mIndex = index;
    mPath = path;
    // The name is taken from mPath, so the path must be stored first.
    mName.Adopt(mPath.GetFileNameWithoutExtension());
}

} // namespace Velmor::Audio::Plugin
