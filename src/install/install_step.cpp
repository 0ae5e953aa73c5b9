#include "install/install.h"

#include "common/common.h"
#include "common/drive_probe.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/copy_plan.h"
#include "install/copy_progress.h"
#include "install/embedded_update.h"
#include "resource_ids.h"
#include "wizard/wizard.h"

#include <string.h>

static void setCursorShape(LPCSTR shape) {
    SetCursor(LoadCursorA(NULL, shape));
}

// A problem the user can correct from the destination page: the message
// goes into the information text and the wizard waits there. Next stays
// disabled, because the wizard has counted this step as done and a further
// Next would end it.
static void stopOnPage(const char* message) {
    setInfoText(message);
    setCursorShape(IDC_ARROW);
    g_state.autoAdvance = false;
}

static bool isFolderPath(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static void showInstallingPage(HWND dialog) {
    // Next loses the focus that it may hold before it is disabled.
    SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, IDC_BACK), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_BACK), TRUE);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
    ShowWindow(GetDlgItem(dialog, IDC_DEST_EDIT), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDC_BROWSE), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDC_DEST_PREVIEW), SW_HIDE);
    setCursorShape(IDC_WAIT);
}

// The three checks the user can answer by going Back. False after the
// step has stopped on the page.
// longestLanding: the longest path below installDir that the type's
// items land at, 0 when unknown.
static bool checkDestination(HWND dialog, uint64_t typeSize, uint32_t longestLanding) {
    // Zero-filled first: the form test below looks at the second and third
    // bytes, which a short text would otherwise leave from an earlier try.
    memset(g_state.installRoot, 0, sizeof g_state.installRoot);
    GetDlgItemTextA(dialog, IDC_DEST_EDIT, g_state.installRoot, sizeof g_state.installRoot);
    // A root whose installDir would not fit a path buffer is refused here,
    // before anything has been copied.
    char installDir[kPathSize];
    // The same for the deepest file or folder the copy would make, which
    // like every path must leave room for its two NULs: else the whole copy
    // ran, failed on it and was rolled back.
    if (g_state.installRoot[1] != ':' || g_state.installRoot[2] != '\\' ||
        !composeInstallDir(installDir, g_state.installRoot, g_state.config) ||
        (longestLanding > 0 && strlen(installDir) + 1 + longestLanding > kPathSize - 2)) {
        stopOnPage(kInvalidPathText);
        return false;
    }
    char letter = g_state.installRoot[0];
    if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || !(GetLogicalDrives() & (1u << (letter - 'A')))) {
        stopOnPage(kInvalidDriveText);
        return false;
    }
    // With no figure for the free space there is nothing to compare: the
    // drive counts as full.
    char root[3] = {g_state.installRoot[0], ':', '\0'};
    uint64_t freeAvailable = 0, totalBytes = 0;
    if (!queryFreeSpace(root, &freeAvailable, &totalBytes, NULL) || freeAvailable < typeSize) {
        stopOnPage(kDiskFullText);
        return false;
    }
    return true;
}

bool askForDisc(int32_t disc) {
    char prompt[kMessageSize];
    if (!formatText(prompt, kInsertDiscFormat, g_state.config.GameTitle, disc)) return false;
    bringWizardToFront();
    return MessageBoxA(g_state.mainWindow, prompt, g_state.setupCaption, MB_OKCANCEL | MB_SETFOREGROUND) == IDOK;
}

// Waits until the disc that holds the item is in the drive. False when
// the user gave up.
static bool waitForDisc(int32_t disc, bool* pathFits) {
    char checkPath[kPathSize];
    DiscCheckPath composed = composeDiscCheckPath(disc, checkPath);
    *pathFits = composed != kDiscCheckPathTooLong;
    if (composed != kDiscCheckPathComposed) return true;
    // The drive is empty while the player changes discs.
    while (probeDriveFileQuietly(checkPath) == INVALID_FILE_ATTRIBUTES)
        if (!askForDisc(disc)) return false;
    return true;
}

enum CopyOutcome { kCopyDone, kCopyFailed, kCopyStopped };

// The item's copy as planned, with its disc in the drive; then the check
// that all of it arrived. checkHeld: the item's disc was not in the drive
// when the items were looked at before the first copy, so its files to
// replace are looked at now.
// replacesFiles: the look before found files of an earlier installation
// where the item lands; set here for an item looked at now.
// progress: where the type's copy stands, brought on past the item when
// its copy is done.
static CopyOutcome copyItem(HWND dialog, const InstallFileItem& item, const char* installDir, bool first,
                            bool checkHeld, bool replacesFiles, CopyProgress* progress) {
    setInfoText(kCopyingFormat, item.path);
    // The page shows the item before anything of it is counted or copied.
    RedrawWindow(dialog, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    bool pathFits;
    if (!waitForDisc(item.disc, &pathFits)) return kCopyStopped;
    if (checkHeld && !itemFilesReplaceable(item, installDir, first, &replacesFiles)) {
        g_state.autoAdvance = false;
        return kCopyFailed;
    }
    CopyPlanItem plan;
    if (!pathFits ||
        planItemCopy(item, first, g_state.sourceRoot, installDir, isFolderPath(installDir), &plan) != kCopyPlanned) {
        g_state.autoAdvance = false;
        return kCopyFailed;
    }
    // A source that cannot be counted (missing from the disc) still goes
    // to the shell, which fails it without a box of its own.
    CopyTally measured;
    bool counted = measureCopySource(plan.source, plan.isFolder, &measured);
    progress->itemSize = counted ? measured.bytes : 0;
    switch (copyWithShellAnswering(dialog, plan.shellSource, plan.destination, plan.isFolder, plan.landed, *progress)) {
    case 0: break;
    case 2: return kCopyStopped;
    default: return kCopyFailed;
    }
    if (!counted || !copyArrivedWhole(plan.source, plan.isFolder, plan.landed, measured, replacesFiles)) {
        g_state.autoAdvance = false;
        return kCopyFailed;
    }
    progress->copiedBefore += progress->itemSize;
    progress->itemIndex += 1;
    progress->itemSize = 0;
    setCopyProgress(dialog, copyProgressPosition(*progress, 0));
    return kCopyDone;
}

// The folders above the items that the copy may make, noted for the
// rollback once they stand.
struct MadeFolders {
    const char* installDir;
    bool installDirExisted;
    const char* companyFolder;
    bool companyFolderNoted;
};

// After each item's copy, also a failed or aborted one, which may have
// created the folders as well.
static void noteMadeFolders(MadeFolders* made) {
    if (!made->installDirExisted && isFolderPath(made->installDir)) g_state.installDirCreatedByCopy = true;
    if (!made->companyFolderNoted && isFolderPath(made->companyFolder))
        made->companyFolderNoted = recordMadeItem(made->companyFolder);
}

// The end of one item's copy: false when it failed or was stopped, the
// installation then rolled back.
static bool endItemCopy(HWND dialog, const InstallFileItem& item, CopyOutcome outcome, MadeFolders* made) {
    noteMadeFolders(made);
    if (outcome == kCopyStopped) {
        rollBackInstallation(dialog, NULL);
        return false;
    }
    if (outcome == kCopyFailed) {
        char message[kMessageSize] = {};
        formatText(message, kCopyFailedFormat, g_state.selectedType, item.path);
        rollBackInstallation(dialog, message);
        return false;
    }
    return true;
}

// Every item of the type in its order, until one fails.
static bool copyTypeItems(HWND dialog, const InstallType& type, const char* installDir, const bool* checked,
                          const bool* replacesFiles, CopyProgress* progress, MadeFolders* made) {
    for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
        const InstallFileItem& item = type.items[i];
        CopyOutcome outcome = copyItem(dialog, item, installDir, i == 0, !checked[i], replacesFiles[i], progress);
        if (!endItemCopy(dialog, item, outcome, made)) return false;
    }
    return true;
}

static void showFinishPage(HWND dialog) {
    setInfoText(kInstallDoneFormat, g_state.config.GameTitle);
    HWND next = GetDlgItem(dialog, IDOK);
    SetWindowTextA(next, kFinishButtonText);
    // Finish takes the focus before Back and Cancel are disabled, so that
    // the keyboard focus never rests on a disabled button. WM_NEXTDLGCTL
    // also makes it the default button again, which Back was meanwhile.
    EnableWindow(next, TRUE);
    SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)next, TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_BACK), FALSE);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    setCursorShape(IDC_ARROW);
    showCopyProgress(dialog, false);
    bringWizardToFront();
}

void runInstallStep(HWND dialog) {
    const SetupConfig& config = g_state.config;
    setInfoText(kCheckingFreeSpaceText);
    showInstallingPage(dialog);

    // selectedType comes from DefaultSelect, which SETUP.INI does not
    // bound; an index outside the types copies nothing and needs no space.
    const InstallType* type = NULL;
    if (g_state.selectedType >= 0 && g_state.selectedType < kMaxInstallTypes)
        type = &config.installTypes[g_state.selectedType];
    if (!checkDestination(dialog, type != NULL ? type->size : 0, type != NULL ? type->longestLanding : 0)) return;

    char installDir[kPathSize];
    composeInstallDir(installDir, g_state.installRoot, g_state.config);
    // Decided once, before the first copy: only a folder that did not exist
    // then and that the copying made may be deleted after a failure.
    bool installDirExisted = GetFileAttributesA(installDir) != INVALID_FILE_ATTRIBUTES;
    // The company folder above it, which the shell makes with installDir,
    // is taken away again after a failure when it is left empty.
    char companyFolder[kPathSize];
    bool companyFolderNoted = !copyText(companyFolder, g_state.installRoot) ||
                              !joinPath(companyFolder, config.CompanyName) ||
                              GetFileAttributesA(companyFolder) != INVALID_FILE_ATTRIBUTES;
    // A file of an earlier installation that a running game holds stops
    // the step before anything is copied, for every item whose disc is in
    // the drive; so a held program of a later item no longer leaves the
    // game half new and half old. The held item fails at once, as its
    // copy would have.
    bool checked[kMaxInstallItems] = {};
    bool replacesFiles[kMaxInstallItems] = {};
    int heldItem = type != NULL ? findHeldItem(*type, installDir, checked, &replacesFiles) : -1;
    // The same for what the run writes over after the copy: a held
    // corrected file or shortcut would otherwise fail its own step once
    // the whole game had been replaced. Each stops with the message its
    // step gives. The corrected files stand only in an existing installDir.
    if (heldItem < 0) {
        if (installDirExisted) readCorrectedFileList();
        HeldWrite held = findHeldWrittenFile(installDir);
        if (held != kNothingHeld) {
            rollBackInstallation(dialog, held == kCorrectedFileHeld ? kWriteFailedText : kShortcutsFailedText);
            return;
        }
    }
    CopyProgress progress = {type != NULL ? type->size : 0, 0, 0, 0, 0};
    while (type != NULL && progress.itemCount < kMaxInstallItems && type->items[progress.itemCount].path[0] != '\0')
        progress.itemCount += 1;
    showCopyProgress(dialog, true);
    MadeFolders made = {installDir, installDirExisted, companyFolder, companyFolderNoted};
    if (heldItem >= 0) {
        endItemCopy(dialog, type->items[heldItem], kCopyFailed, &made);
        return;
    }
    if (type != NULL && !copyTypeItems(dialog, *type, installDir, checked, replacesFiles, &progress, &made)) return;

    if (!createStartMenuShortcuts(dialog)) {
        rollBackInstallation(dialog, kShortcutsFailedText);
        return;
    }
    // Never fails the installation; gameInstanceId is GUID_NULL after it
    // unless Game Explorer knows the game.
    registerWithGameExplorer(dialog);
    if (applyEmbeddedUpdate() == 0) {
        rollBackInstallation(dialog, NULL);
        return;
    }
    // The records come last, once every file and every correction is in
    // place: a later run counts the game as installed by InstPath and then
    // only starts it. So a run ended from outside before them leaves a game
    // that the next run installs again. The uninstall entry goes first and
    // InstPath is the last value of the game's key.
    if (!writeUninstallKey()) {
        rollBackInstallation(dialog, kUninstallRecordFailedText);
        return;
    }
    if (!writeProductKey()) {
        rollBackInstallation(dialog, kInstallRecordFailedText);
        return;
    }
    showFinishPage(dialog);
}
