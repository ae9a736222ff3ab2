// The file services of the operating system that the service-definition files use.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link (never followed by these functions' attribute answer).
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

extern "C" {

// Creates the folder `path` with mode 0700 (the security attributes are not used); FALSE with
// ERROR_ALREADY_EXISTS when anything is at that path, ERROR_PATH_NOT_FOUND without its parent.
LTV_PLATFORM_API BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes);
// Copies the regular file `existing` to `target` (mode 0600), replacing a file there unless
// `failIfExists`; a link at either path is refused. A failed copy leaves no partial target.
LTV_PLATFORM_API BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
// Deletes the file (or link, as a link) `path`; a folder is refused.
LTV_PLATFORM_API BOOL DeleteFileW(LPCWSTR path);
// FILE_ATTRIBUTE_* of what is at `path`, without following a link;
// INVALID_FILE_ATTRIBUTES when nothing is there.
LTV_PLATFORM_API DWORD GetFileAttributesW(LPCWSTR path);
// True for a path of the form "\\server\share..." or "//server/share...".
LTV_PLATFORM_API BOOL PathIsUNCW(LPCWSTR path);

}  // extern "C"
