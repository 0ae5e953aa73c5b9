// The paths a test program under Wine works with: the Windows form of the
// build's unix paths, the unix form of a Windows path, and the system's
// folders.
#pragma once

#include <string>

// "Z:" and the unix path with / turned into \.
std::string windowsPathOf(const std::string& unixPath);
// The unix path Wine gives a Windows path (its last part need not exist);
// "" when Wine cannot tell.
std::string unixPathOf(const std::string& windowsPath);

std::string windowsFolder();
std::string systemFolder();
// Ends with a backslash.
std::string temporaryFolder();
