/* The game definition binary setup.dll: Game Explorer reads the game's
   definition document from its __GDF_XML resource; the DLL has no code
   of its own. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
