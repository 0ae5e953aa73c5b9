/*
 * Compares what SETUP.INI offers for DirectX with what the disc root holds, and reports the result
 * through section, say and warning. Two helpers turn file attributes into a yes or no for a folder
 * and for a plain file. The check then works through early returns, so each later branch can rely
 * on what the earlier ones ruled out.
 */
#include "check/check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"

namespace {

bool folderThere(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A failed lookup returns a value with all bits set, the directory bit included, so without
    // the first test a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileThere(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// The DirectX step hands the folder directx beside SETUP.EXE to the
// DirectX setup library, dsetup.dll, which it takes from beside SETUP.EXE
// or else from the system folder; Windows ships none there.
void checkDirectX(CheckRun& run) {
    section("DirectX (InstallDirectX, the disc's directx folder and dsetup.dll)");
    if (keyWasReplaced(run, kKeyInstallDirectX)) return;
    bool offered = g_state.config.directXFlags != 0;
    // The names are appended without a separator, so discRoot must already end in one.
    bool folder = folderThere(run.discRoot + "directx");
    bool library = fileThere(run.discRoot + "dsetup.dll");
    if (!offered) {
        if (folder)
            warning(run, "the disc carries a directx folder, but SETUP.INI has no InstallDirectX: the wizard never "
                         "offers the DirectX step, and the folder is never used");
        else
            say("  not offered");
        return;
    }
    if (folder && library) {
        say("  the DirectX step runs the disc's dsetup.dll on its directx folder");
        return;
    }
    // Tested before the folder alone, so this one warning also covers a disc that lacks both; past
    // it only the folder can be missing.
    if (!library) {
        warning(run, std::string("InstallDirectX offers the DirectX step, but the disc has ") +
                         (folder ? "" : "no directx folder and ") +
                         "no dsetup.dll beside SETUP.EXE, and Windows has none of its own: a player who ticks the "
                         "box gets \"" +
                         kDirectXFailedPrefix + kDirectXUnknownSystemText + "\" and DirectX is not installed");
        return;
    }
    warning(run, "InstallDirectX offers the DirectX step, but the disc has no directx folder beside SETUP.EXE: the "
                 "disc's dsetup.dll is handed a folder that is not there, and DirectX is not installed");
}
