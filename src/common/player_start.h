// Starting a program for the player. The setup runs elevated (its manifest
// asks for administrator rights); a program it starts itself gets that
// token, so an older game that writes beside itself would write into
// Program Files instead of the VirtualStore its own shortcut leads it to.
// An elevated setup therefore has the desktop's shell start the program,
// which runs it with the signed-in user's rights.
#pragma once

#include <windows.h>

#include "common/sizes.h"

// Starts the command line shown normally (SW_SHOW), in workingFolder (NULL:
// the setup's own working folder), without waiting for it; whether it
// started is not examined.
// Elevated, the desktop shell starts the program with the player's rights;
// where it cannot (not elevated, no desktop shell, any COM failure, a
// program that cannot be found beforehand), CreateProcessA starts the
// command line itself, with the default error mode.
void startForPlayer(char* commandLine, const char* workingFolder);

// Splits a command line as the system does: the program is the text within
// the leading double quotes, or else up to the first blank or tab; the
// arguments begin after the blanks that follow it. False when there is no
// program or it does not fit.
bool splitCommandLine(const char* commandLine, char (&program)[kPathSize], const char** arguments);

// The full path of the program that starting this name would run, found
// in the folders that CreateProcessA searches for a bare name before PATH
// (the setup's own folder, the system folder, the Windows folder) but
// never in the working folder; ".EXE" is added to a name without
// extension. On 64-bit Windows a program of the system folder is named by
// the 32-bit system folder's own path (SysWOW64), which a 64-bit program
// such as the desktop shell reads as the same folder. False when it is not
// found there.
bool findProgramFile(const char* program, char (&found)[kPathSize]);

// The process token's elevation (TokenElevation).
bool tokenIsElevated();
// Has the desktop's shell run ShellExecute on the file: through the
// desktop window of IShellWindows, its top-level browser's active view and
// that view's IShellDispatch2. A failure HRESULT when any step fails.
HRESULT shellExecuteOnDesktop(const char* file, const char* arguments, const char* folder);
