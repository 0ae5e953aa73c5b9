// The setup wizard: one modal dialog whose controls serve every page.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

INT_PTR CALLBACK wizardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Formats the text (wvsprintfA rules, at most 1024 bytes) into IDC_INFO.
void setInfoText(const char* format, ...);
