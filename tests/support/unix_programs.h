// Unix programs started from a test program, as Wine starts a unix program
// by its path: for what the Windows calls cannot make (a symbolic link, a
// name Windows refuses). Wine does not wait for a unix program, so each
// helper waits for its effect.
#pragma once

#include <string>

// Starts the command line (a unix program's path first) and does not wait.
bool startUnixProgram(const std::string& commandLine);

// A unix symbolic link at name that leads to target, made by /bin/ln; Wine
// follows it as Windows follows its own. True once name reads as target.
bool plantSymbolicLink(const std::string& name, const std::string& target);
