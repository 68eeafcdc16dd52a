/*
 * Defines fixed-size records that cross the binary boundary between a module and its host, with
 * the flags and category names that go in them. The texts lie inline in arrays, so a record owns
 * no memory and can be copied as plain bytes. The assertions at the end pin the layout, because a
 * changed array size or field order would make the host read the wrong bytes.
 */
#pragma once

#include <cstddef>

#include "Platform/VST3/VST3Types.h"

// The records a class factory fills for its host: the factory's own information and one class
// description in three generations (8-bit, 8-bit with details, UTF-16).
namespace Velmor::Platform::VST3
{

inline constexpr int32 kNameSize = 64;
inline constexpr int32 kURLSize = 256;
inline constexpr int32 kEmailSize = 128;
inline constexpr int32 kCategorySize = 32;
inline constexpr int32 kSubCategoriesSize = 128;
inline constexpr int32 kVersionSize = 64;
inline constexpr int32 kVendorSize = 64;

// The largest int32, used as a cardinality that sets no practical limit on instances.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

enum FactoryFlags : int32
{
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    // Bit 2 is skipped, so this value is 8 and not 4.
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4
};

enum ComponentFlags : uint32
{
    kDistributable = 1 << 0,
    kSimpleModeSupported = 1 << 1
};

// Hosts compare the category text exactly, so these strings are part of the contract and not
// display text.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";

struct PFactoryInfo
{
    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo
{
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

struct PClassInfo2
{
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

struct PClassInfoW
{
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    // Sizes count units, not bytes: 64 UTF-16 units take 128 bytes here, against 64 in
    // PClassInfo2.
    char16 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];
};

static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
// 16 + 4 + 32 + 64 puts classFlags at 116; adding 4 + 128 + 64 + 64 puts sdkVersion at 376.
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, sdkVersion) == 568);

} // namespace Velmor::Platform::VST3
