#include "common/common.h"
#include "config/setup_state.h"

void showConfigError(const char* text) {
    MessageBoxA(g_state.mainWindow, text, "INSTCMMN", MB_ICONERROR);
}

void showSetupError(const char* text) {
    MessageBoxA(g_state.mainWindow, text, g_state.setupCaption, MB_ICONERROR);
}
