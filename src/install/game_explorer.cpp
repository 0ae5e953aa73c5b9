#include "install/install.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/game_explorer_com.h"

#include <shlobj.h>
#include <string.h>

// Every procedure here initialises COM for its own duration. On the
// wizard's thread, which start-up made a single-threaded apartment, the
// multithreaded request answers RPC_E_CHANGED_MODE: the call then works in
// that apartment and must not end it.
static bool beginMultithreadedCom() {
    HRESULT result = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    return result == S_OK || result == S_FALSE;
}

static void endCom(bool initialized) {
    if (initialized) CoUninitialize();
}

static HRESULT createGameExplorer(IGameExplorer** explorer) {
    *explorer = NULL;
    return CoCreateInstance(kClsidGameExplorer, NULL, CLSCTX_INPROC_SERVER, kIidGameExplorer, (void**)explorer);
}

BSTR allocateComString(const char* text) {
    WCHAR wide[kPathSize];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kPathSize) == 0) return NULL;
    return SysAllocString(wide);
}

bool probeGameExplorer() {
    bool initialized = beginMultithreadedCom();
    IGameExplorer* explorer;
    HRESULT result = createGameExplorer(&explorer);
    if (SUCCEEDED(result)) explorer->Release();
    endCom(initialized);
    return SUCCEEDED(result);
}

HRESULT addGameToExplorer(GUID* instanceId) {
    bool initialized = beginMultithreadedCom();
    IGameExplorer* explorer;
    HRESULT result = createGameExplorer(&explorer);
    if (FAILED(result)) {
        endCom(initialized);
        return result;
    }
    char installDir[kPathSize];
    char definitionPath[kPathSize];
    BSTR installDirString = NULL;
    BSTR definitionString = NULL;
    if (!composeInstallDir(installDir, g_state.installRoot, g_state.config) || !copyText(definitionPath, installDir) ||
        !joinPath(definitionPath, kGameDefinitionFile)) {
        result = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    } else {
        installDirString = allocateComString(installDir);
        definitionString = allocateComString(definitionPath);
        if (installDirString == NULL || definitionString == NULL) result = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(result)) {
        // The id is handed over only from a successful call: Wine's AddGame
        // writes a new id before it reads the game's definition and leaves it
        // there when that fails, and such an id names no registered game.
        GUID given = *instanceId;
        result = explorer->AddGame(definitionString, installDirString, GIS_CURRENT_USER, &given);
        if (SUCCEEDED(result)) *instanceId = given;
    }
    SysFreeString(definitionString);
    SysFreeString(installDirString);
    explorer->Release();
    endCom(initialized);
    return result;
}

HRESULT removeGameFromExplorer(GUID instanceId) {
    bool initialized = beginMultithreadedCom();
    IGameExplorer* explorer;
    HRESULT result = createGameExplorer(&explorer);
    if (FAILED(result)) {
        endCom(initialized);
        return result;
    }
    if (guidIsNull(instanceId))
        result = E_INVALIDARG;
    else
        result = explorer->RemoveGame(instanceId);
    explorer->Release();
    endCom(initialized);
    return result;
}

bool composePlayTaskFolder(HWND owner, const GUID& instanceId, char (&folder)[kPathSize]) {
    char localAppData[kPathSize] = {};
    // Without the local application-data folder there is nowhere for the
    // task to go, and a missing Play task is never reported.
    if (!SHGetSpecialFolderPathA(owner, localAppData, CSIDL_LOCAL_APPDATA, TRUE)) return false;

    // StringFromGUID2 writes only braces, hyphens and upper-case hexadecimal
    // digits, so the low byte of each unit is the character itself.
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters and the NUL,
    // which StringFromGUID2 counts.
    enum : int { kGuidTextSize = 39 };
    WCHAR wideId[kGuidTextSize];
    if (StringFromGUID2(instanceId, wideId, kGuidTextSize) != kGuidTextSize) return false;
    char idText[kGuidTextSize];
    for (int i = 0; i < kGuidTextSize; ++i) idText[i] = (char)(wideId[i] & 0xFF);

    return copyText(folder, localAppData) && joinPath(folder, "Microsoft\\Windows\\GameExplorer") &&
           joinPath(folder, idText) && joinPath(folder, "PlayTasks\\0\\");
}

void createPlayTask(HWND dialog) {
    char linkPath[kPathSize];
    if (!composePlayTaskFolder(dialog, g_state.gameInstanceId, linkPath)) return;
    // Every folder made here and the link are noted, so that a rollback
    // takes them away again.
    makeRecordedDirectoryTree(linkPath);
    char target[kPathSize];
    if (!joinPath(linkPath, "Play.lnk") || !composeInstallDir(target, g_state.installRoot, g_state.config) ||
        !joinPath(target, g_state.config.GameExe))
        return;
    if (SUCCEEDED(createLinkShortcut(linkPath, kPlayTaskName, target, NULL))) recordMadeItem(linkPath);
}

void registerWithGameExplorer(HWND dialog) {
    memset(&g_state.gameInstanceId, 0, sizeof g_state.gameInstanceId);
    if (!g_state.gameExplorerAvailable) return;
    // A run ended from outside after its registration left the game
    // registered, perhaps with its Play task, and no InstPath; a game whose
    // program is gone is installed again over its records, InstPath and
    // all. Either way the key that names the registration is written anew
    // by this run, so that registration would stay without records
    // (where the games list cannot be asked, without a Play task either):
    // it goes, and the game is registered afresh.
    GUID leftover;
    if (readKeptGameInstanceId(&leftover)) {
        removeGameFromExplorer(leftover);
        removeLeftoverPlayTask(leftover);
    }
    // Ended after AddGame and before the id was kept, a run left a
    // registration that nothing names: the next AddGame would register the
    // game a second time beside it. Game Explorer's records find it by
    // this installation's paths.
    removeUnkeptRegistrations();
    removeUnnamedPlayTasks();
    if (FAILED(addGameToExplorer(&g_state.gameInstanceId))) {
        // A game registered by an earlier installation cannot be added
        // again; WMI still lists it with its id.
        lookUpGameInstanceId(g_state.config.GameTitle, &g_state.gameInstanceId);
        if (guidIsNull(g_state.gameInstanceId)) showSetupError(kGameExplorerSkippedText);
    }
    if (guidIsNull(g_state.gameInstanceId)) return;
    // Kept at once, before the records, so that a run ended from here on
    // leaves the id for the next run to find.
    recordGameInstanceId();
    createPlayTask(dialog);
}
