#include "config/setup_state.h"

#include <string.h>

SetupState g_state;

void resetSetupState() {
    memset(&g_state, 0, sizeof g_state);
    lstrcpyA(g_state.setupCaption, "SETUP");
    g_state.reportMissingKeys = true;
}
