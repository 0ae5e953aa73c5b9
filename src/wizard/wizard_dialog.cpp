#include "wizard/wizard.h"

#include "common/common.h"
#include "config/config.h"
#include "resource_ids.h"

#include <stdarg.h>

void setInfoText(const char* format, ...) {
    char text[kMessageSize];
    va_list args;
    va_start(args, format);
    wvsprintfA(text, format, args);
    va_end(args);
    SetDlgItemTextA(g_state.mainWindow, IDC_INFO, text);
}

INT_PTR CALLBACK wizardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        g_state.mainWindow = dialog;
        SetWindowTextA(dialog, g_state.setupCaption);
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && LOWORD(wParam) == IDCANCEL && !g_state.busy) EndDialog(dialog, -1);
        return FALSE;
    }
    return FALSE;
}
