#include "app/app.h"

#include "common/seams.h"

// Windows refuses a restart to a process whose token has the shutdown
// privilege disabled, as it is by default also for a user who holds it.
static void enableShutdownPrivilege() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, NULL, NULL);
    CloseHandle(token);
}

void restartWindows() {
    enableShutdownPrivilege();
    if (g_seams.exitWindows != NULL)
        g_seams.exitWindows(EWX_REBOOT, 0);
    else
        ExitWindowsEx(EWX_REBOOT, 0);
}
