#pragma once

#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::System
{
class IFindFileCheck;

/** A file or folder path, '/' separated, owned by value. Normalizing turns backslashes into '/',
    drops trailing and doubled separators and resolves "." and ".." where a named folder precedes
    them. The static functions ask the file system; everything else is text only.
    Functions that answer a new[] buffer hand it to the caller, who releases it with delete[]. */
class CFilePath
{
public:
    CFilePath() = default;
    CFilePath(const char* path);
    CFilePath(const CFilePath& other) = default;
    CFilePath& operator=(const CFilePath& other) = default;
    CFilePath& operator=(const char* path);
    ~CFilePath() = default;

    const char* GetPath() const { return mPath.GetString(); }
    bool IsEmpty() const { return mPath.GetLength() == 0; }

    /** Takes a new[] buffer; returns the new length. */
    int Adopt(char* buffer);
    /** Hands the buffer over (null when none) and leaves the path empty. */
    char* Detach();

    bool IsAbsolute() const;
    void Append(const char* name);
    void AddTrailingSeparator();
    void ConvertBackslashes();
    void Normalize();
    /** 'a/b' gives 'a', '/a' gives '/', and 'a', '..' or an empty path get a '..' appended. */
    void GoToParentFolder();

    /** The text up to and including the last '/', new[]; empty when there is none. */
    char* GetFolder() const;
    /** The text from the last '.' of the whole path on, new[]; empty when there is none. */
    char* GetExtension() const;
    /** The text after the last '/', new[]. */
    char* GetFileName() const;
    /** The file name up to its last '.', new[]. */
    char* GetFileNameWithoutExtension() const;
    /** Inserts text just before the last '.'; nothing when there is no '.'. */
    void InsertBeforeExtension(const char* text);

    /** Normalizes, then joins a relative path to the base folder (not normalized again).
        True when the path was relative and has been joined. */
    bool MakeAbsolute(const char* baseFolder);
    /** Normalizes, then removes the base folder from the front, comparing ASCII letters without
        case. True when the base has been removed. */
    bool MakeRelative(const char* baseFolder);

    static bool Exists(const char* path);
    static bool IsFolder(const char* path);
    /** A bundle folder: one with a "Contents" subfolder or a bundle extension such as ".vst3". */
    static bool IsPackage(const char* path);
    /** Creates one folder (owner access only); true when created or already there. */
    static bool CreateFolder(const char* path);
    /** Creates the folder and every missing parent. */
    static bool CreateFolders(const char* path);
    /** Searches the folder tree for a bundle named name (or accepted by check). Only folders are
        matched, never plain files; bundles are entered only when searchInsidePackages is true.
        On success *foundPath receives a new[] copy of the bundle's path; otherwise it is null. */
    static bool FindFile(const char* folder, const char* name, char** foundPath, bool searchInsidePackages,
                         IFindFileCheck* check);

private:
    Core::CCharString mPath;
};
} // namespace Velmor::System
