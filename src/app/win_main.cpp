#include "app/app.h"
#include "app/code_page_check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "edition.h"
#include "install/install.h"
#include "resource_ids.h"
#include "wizard/wizard.h"

#include <string.h>

enum { kExitStopped = 0, kExitDone = 1 };

// Set by /d, also when a later option is in error.
static bool selfDelete;

// Every path of the run ends here: the banner is released, the executable
// removes itself when asked to and, after a DirectX setup that needs it,
// Windows is offered a restart.
static int endRun(int exitCode, int directXResult) {
    if (g_state.bannerBitmap != NULL) {
        DeleteObject(g_state.bannerBitmap);
        g_state.bannerBitmap = NULL;
    }
    if (selfDelete) writeSelfRemovalScript(g_state.hInstance);
    if (exitCode == kExitDone && directXResult == DSETUPERR_SUCCESS_RESTART) {
        if (MessageBoxA(NULL, kRestartWindowsPrompt, g_state.setupCaption, MB_YESNO) == IDYES) restartWindows();
    }
    return exitCode;
}

int runSetup(HINSTANCE instance, const char* arguments) {
    resetSetupState();
    g_state.hInstance = instance;
    CoInitialize(NULL);
    seedRandom(readSystemTimer());
    int directXResult = 0;

    CommandLineOptions options = {};
    CommandLineResult parsed = parseCommandLine(arguments, &options);
    g_state.autoAdvance = options.autoAdvance;
    selfDelete = options.selfDelete;
    if (parsed != kCommandLineOk) {
        showSetupError(commandLineErrorText(parsed));
        return endRun(kExitStopped, directXResult);
    }

    // One setup of this game at a time, decided before the disc is read:
    // two setups started at one moment both passed the look for the
    // other's wizard below, and the rollback of one deleted the folder the
    // other installed into. The second brings the first one's window to
    // the front and ends as that look prescribes.
    if (!takeSetupLock()) {
        activateFirstSetup();
        return endRun(kExitDone, directXResult);
    }

    while (!findSourceDisc()) {
        char prompt[kMessageSize];
        // The build refuses a title too long for the prompt; were one to get
        // through, the run ends as after Cancel rather than show a text that
        // was never written.
        if (!formatText(prompt, kInsertGameDiscFormat, kExpectedGameTitle) ||
            MessageBoxA(NULL, prompt, g_state.setupCaption, MB_OKCANCEL) != IDOK)
            return endRun(kExitStopped, directXResult);
    }

    if (!loadSetupConfig(g_state.setupIniPath)) return endRun(kExitStopped, directXResult);

    captionLoadedTitle();

    if (activateRunningInstance()) return endRun(kExitDone, directXResult);
    if (launchInstalledGame()) return endRun(kExitDone, directXResult);

    if (!measureInstallSizes(g_state.config, g_state.sourceRoot)) return endRun(kExitStopped, directXResult);
    memset(&g_state.gameInstanceId, 0, sizeof g_state.gameInstanceId);
    g_state.gameExplorerAvailable = false;
    if (probeGameExplorer()) g_state.gameExplorerAvailable = true;

    // The installing page's progress bar is a common control: its window
    // class must be registered before the dialog is made of the template.
    registerProgressBarClass();
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_WIZARD), NULL, wizardDialogProc, 0);
    g_state.mainWindow = NULL;

    if (result != 0) {
        MessageBoxA(NULL, kInstallationStoppedText, g_state.setupCaption, MB_ICONERROR);
        removeInstallDirectory();
        return endRun(kExitStopped, directXResult);
    }
    if (g_state.installDirectX) directXResult = runDirectXStep();
    startFollowUpProgram();
    return endRun(kExitDone, directXResult);
}

// The argument text: the command line after the program's own name. The
// startup code's lpCmdLine is not used: mingw-w64 skips every byte above
// 0x7F after the name as if it were a blank (a signed comparison), so a
// double-byte character there would vanish instead of being refused.
static const char* argumentText() {
    const char* p = GetCommandLineA();
    if (*p == '"') {
        p = CharNextA(p);
        while (*p != '\0' && *p != '"') p = CharNextA(p);
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') p = CharNextA(p);
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    restrictLibrarySearch();
    // Before the command line is read: in another code page even the
    // argument text means other characters.
    if (refuseForeignCodePage()) return kExitStopped;
    return runSetup(instance, argumentText());
}
