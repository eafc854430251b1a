#pragma once
// Windows only: a path in the form that the system's file functions take at any length.

#ifdef _WIN32

#include <string>

// A path whose full form is shorter than MAX_PATH comes back as it was given. A longer one comes
// back as its full form in the extended syntax (\\?\C:\... or \\?\UNC\server\share\...), which
// the system passes on without its length limit but also without its usual clean-up: so `.`,
// `..` and forward slashes are resolved first, against the current folder for a relative path.
// A path already in the extended syntax, or naming a device (\\.\), is left as it is.
std::wstring ExtendedLengthPath(const std::wstring& path);

#endif
