// The disc checker and the setup agree: one table of discs goes through
// both, the checker as the engineer runs it and the real SETUP.EXE /a with
// every box answered as a player would. The checker's exit code is 0
// exactly on the discs that the setup installs completely (the type that
// /a installs, every file of its items in the installation folder, and the
// InstPath record), and every other disc gets the checker's fault or
// warning that names its key or file.
//
// A row whose fault lies in one type makes that type DefaultSelect, the
// one /a installs; the checker judges every type.
#include "check_runner.h"
#include "folder_deletion.h"
#include "resource_ids.h"
#include "steps.h"
#include "unix_programs.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <set>
#include <stdlib.h>
#include <string.h>

using namespace e2e;

namespace {

// What a row puts into the drives, beyond drive D:'s SETUP.INI.
struct Fixture {
    SetupIni ini;
    std::string edition;                            // empty: the built SETUP.EXE
    std::string title;                              // the title the checker is given; empty: the build's
    std::vector<std::pair<int, std::string>> discs; // further discs of the set: number, prepared folder
};

struct Row {
    const char* name;
    const char* group;
    // Writes the discs; fixture.ini arrives as a sound disc with a GameDir
    // of the row's own, so that no row finds another's installation.
    bool (*prepare)(Fixture& fixture, const std::string& name);
    int checkerExit;
    int faults;
    const char* report; // a line of the report that names the key or the file
    // Set where this test bed's Wine does what Windows does not: the
    // checker follows Windows, and the row states why. The setup under Wine
    // must then install, or the difference is gone and the row is wrong.
    const char* byRule = NULL;
};

std::string discPath(const std::string& relative) {
    return joinWindowsPath(discFolder('D'), relative);
}

// A disc of the set other than the one in drive D:, with the check file.
std::string furtherDisc(const std::string& name, int number,
                        const std::vector<std::pair<std::string, uint64_t>>& files) {
    std::string folder = spareDiscFolder(name + "-" + std::to_string(number));
    makeFolderWithFiles(folder, files);
    return folder;
}

bool writeSound(Fixture& fixture, const std::string&) {
    return writeDisc('D', fixture.ini);
}

std::wstring wideOf(const std::string& text) {
    int count = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], count);
    return wide;
}

// A file that the Windows calls cannot make (a name ending in a dot, a
// device's name, a character no name may hold, a second name differing only
// in case), as a disc made elsewhere may bring it: made by /usr/bin/touch,
// which Wine starts by its path. Wine does not wait for a unix program: the
// file is there once the folder lists one entry more.
int entriesOf(const std::string& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((wideOf(folder) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    do ++count;
    while (FindNextFileW(search, &entry));
    FindClose(search);
    return count;
}

// A unix program on the unix path of a Windows folder, or of a name in it
// that Windows may not be able to spell.
bool startUnixProgramOn(const std::string& program, const std::string& folder, const std::string& name) {
    std::string unixFolder = unixPathOf(folder);
    return !unixFolder.empty() &&
           startUnixProgram(program + " \"" + unixFolder + (name.empty() ? "" : "/" + name) + "\"");
}

bool touchUnixFile(const std::string& folder, const std::string& name) {
    int before = entriesOf(folder);
    return before >= 0 && startUnixProgramOn("/usr/bin/touch", folder, name) &&
           waitUntil([&] { return entriesOf(folder) > before; });
}

// A file whose name code page 932 cannot hold as it is, made through the
// wide call, as a disc mastered from a Mac or a Korean system brings it.
bool writeWideFile(const std::string& folder, const std::wstring& name) {
    HANDLE file = CreateFileW((wideOf(folder) + L"\\" + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = WriteFile(file, "text", 4, &written, NULL) && written == 4;
    return CloseHandle(file) && whole;
}

// Writes the disc for a sound SETUP.INI, then replaces it with the bytes given.
bool writeWithText(Fixture& fixture, const std::string& text) {
    return writeDisc('D', fixture.ini) && writeFileBytes(discPath("SETUP.INI"), text);
}

// A sound disc whose second item, a file or a folder with one file
// inside, has a long path. Written through drive D:, since the disc's
// folder in the test bed is longer than D:\ and would not take it.
bool writeLongItem(Fixture& fixture, const std::string& item, const std::string& inside) {
    fixture.ini.set("InstallFiles0", "GAME," + item);
    std::string path = "D:\\" + item + (inside.empty() ? "" : "\\" + inside);
    return writeDisc('D', defaultSetupIni().set("GameDir", fixture.ini.value("GameDir"))) &&
           writeFileBytes(path, "long") && writeFileBytes(discPath("SETUP.INI"), fixture.ini.text());
}

const Row kRows[] = {
    // Discs that install.
    {"sound disc", "Sound", writeSound, 0, 0, "0 fault(s), 0 warning(s)"},
    {"two discs", "Sound",
     [](Fixture& f, const std::string& name) {
         f.ini.set("InstallFiles0", "GAME,2:DATA2\\B.BIN").set("DiskCheckFile2", "DISC2.TAG");
         f.discs.push_back({2, furtherDisc(name, 2, {{"DISC2.TAG", 2}, {"DATA2\\B.BIN", 300}})});
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     0, 0, "InstallFiles0: 2 item(s) checked, 0 missing (a type of several discs)"},
    {"OverwriteOnly skips a folder, a missing file and a long name", "Sound",
     [](Fixture& f, const std::string&) {
         f.edition = OVERWRITE_ONLY_EDITION_PATH;
         return writeDisc('D', f.ini);
     },
     0, 0, "type 0: DATA is a folder in the installation and is not written"},
    {"UTF-16LE SETUP.INI with its byte-order mark", "Warned",
     [](Fixture& f, const std::string&) {
         std::wstring wide = L"\xFEFF" + wideOf(f.ini.text());
         return writeWithText(f, std::string((const char*)wide.data(), wide.size() * sizeof(wchar_t)));
     },
     0, 0, "SETUP.INI is UTF-16LE with its byte-order mark: the profile readers of Windows and Wine read it"},
    {"an item after two commas", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallFiles0", "GAME,,MOVIE.DAT")); }, 0, 0,
     "warning: InstallFiles0 has a blank item (two commas, or a comma and blanks) after its 1 item(s): the setup's "
     "list ends there and never copies \"MOVIE.DAT\" (1000 bytes)"},
    {"more than 40 items", "Warned",
     [](Fixture& f, const std::string&) {
         std::string items = "GAME";
         for (int i = 1; i <= 40; ++i) items += ",F" + std::to_string(100 + i) + ".DAT";
         return writeDisc('D', f.ini.set("InstallFiles0", items));
     },
     0, 0,
     "warning: InstallFiles0 lists more than 40 items: the setup takes the first 40 and never copies "
     "\"F140.DAT\" (1000 bytes)"},
    {"an item listed twice", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallFiles0", "GAME,DATA.BIN,GAME")); }, 0,
     0,
     "warning: InstallFiles0: \"GAME\" is listed twice (items 1 and 3): the second copy lands in the folder "
     "\"GAME\" of the installation"},
    {"a GameDir of two levels", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("GameDir", f.ini.value("GameDir") + "\\Sub"));
     },
     // Its shortcut cannot be written into a Start-menu folder of two levels.
     1, 1, "\\Sub\" holds a backslash: the uninstall key becomes Uninstall\\"},
    {"a GameExe the installation lacks", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("GameExe", "BIN\\START.EXE")); }, 0, 0,
     "warning: GameExe \"BIN\\START.EXE\" is not a file that type 0's installation holds there"},
    {"a shortcut target with arguments", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("Shortcut0", "GAME.EXE -window,ゲーム")); },
     0, 0, "warning: Shortcut0 \"GAME.EXE -window\" carries arguments after the program \"GAME.EXE\""},
    {"a size with a unit", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallSize0", "2.2MB")); }, 0, 0,
     "warning: InstallSize0 \"2.2MB\" is not a plain number of bytes: the setup reads it as 2 bytes"},
    {"InstallDirectX=0", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallDirectX", "0")); }, 0, 0,
     "warning: InstallDirectX=0 still offers the DirectX step"},
    {"no installation type", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallSelects", "0")); }, 0, 0,
     "warning: InstallSelects=0 gives no installation type: the wizard offers nothing to choose, and the setup copies "
     "nothing"},
    {"DefaultSelect outside the types", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("DefaultSelect", "7")); }, 0, 0,
     "warning: DefaultSelect=7 names no installation type (0 to 0): the wizard preselects type 0"},
    {"DefaultSelect equal to the number of types", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("DefaultSelect", "1")); }, 0, 0,
     "warning: DefaultSelect=1 names no installation type (0 to 0): the wizard preselects type 0"},
    {"a type of several discs without InstallSize", "Warned",
     [](Fixture& f, const std::string& name) {
         f.ini.set("InstallFiles0", "GAME,2:DATA2\\B.BIN").set("DiskCheckFile2", "DISC2.TAG");
         f.discs.push_back({2, furtherDisc(name, 2, {{"DISC2.TAG", 2}, {"DATA2\\B.BIN", 300}})});
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     0, 0,
     "warning: type 0 lies on several discs and has no InstallSize0: the wizard shows its size as 0 and the "
     "free space is never short for it"},
    // Lines the setup never reads.
    {"a key above [SETUP]", "Warned",
     [](Fixture& f, const std::string&) { return writeWithText(f, "GameClass=SonataMainWindow\r\n" + f.ini.text()); },
     0, 0, "warning: line 1: GameClass=SonataMainWindow stands above [SETUP]: the setup never reads it"},
    {"a key in another section", "Warned",
     [](Fixture& f, const std::string&) { return writeWithText(f, f.ini.text() + "[OPTIONS]\r\nDefaultSelect=1\r\n"); },
     0, 0, "DefaultSelect=1 stands in the section [OPTIONS]: the setup reads [SETUP] only"},
    {"a key given twice", "Warned",
     [](Fixture& f, const std::string&) { return writeWithText(f, f.ini.text() + "GameExe=OTHER.EXE\r\n"); }, 0, 0,
     "GameExe=OTHER.EXE gives GameExe a second time: the profile reader takes the first, \"GAME.EXE\""},
    {"three shortcuts with Shortcuts=1", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("Shortcut1", "GAME.EXE,二").set("Shortcut2", "GAME.EXE,三"));
     },
     0, 0, "Shortcut2=GAME.EXE,三 is past Shortcuts: the setup never makes that shortcut"},
    {"two types with InstallSelects=1", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("InstallTitle1", "フル").set("InstallFiles1", "GAME"));
     },
     0, 0, "InstallFiles1=GAME is past InstallSelects: the wizard never offers that type"},
    {"a key the setup does not know", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstalSize0", "1000")); }, 0, 0,
     "InstalSize0=1000 is no key the setup reads: its value is never used"},
    {"list items the setup never takes", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("SetupBmp", "BANNER.BMP,,SECOND.BMP")
                                   .set("AdditionalUninstallFiles", "SAVE.DAT, ,CONFIG.DAT")
                                   .set("Shortcut0", "GAME.EXE,ゲーム,GAME.EXE,-window")
                                   .set("ExecApp", "NOVIEWER.EXE,README.TXT,MANUAL.TXT"));
     },
     0, 0,
     "warning: SetupBmp holds \"SECOND.BMP\" after a blank item, past its 1 item(s) the setup takes: the wizard "
     "never shows them"},
    {"a value with a comment after it", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", "Marlow ; maker")); }, 0, 0,
     "the profile reader keeps \"; maker\" as part of the value, not as a comment: the setup takes all of \"Marlow "
     "; maker\""},
    {"InstallDirectX without dsetup.dll", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallDirectX", "3")); }, 0, 0,
     "warning: InstallDirectX offers the DirectX step, but the disc has no directx folder and no dsetup.dll beside "
     "SETUP.EXE"},
    {"a directx folder without InstallDirectX", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && makeFolderWithFiles(discPath("directx"), {{"DXSETUP.INF", 10}});
     },
     0, 0, "warning: the disc carries a directx folder, but SETUP.INI has no InstallDirectX"},
    // What the player gets otherwise than the disc means.
    {"two shortcuts of one name", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("Shortcuts", "2").set("Shortcut1", "README.TXT,ゲーム"));
     },
     0, 0, "warning: Shortcut1 has the name \"ゲーム\" of Shortcut0: the setup writes it over that shortcut"},
    // The installation folder's paths fit below the default destination;
    // the shortcut's below the Start-menu folder do not, and a shortcut
    // that cannot be written fails the installation.
    {"a GameDir so long that no shortcut fits", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("GameDir", f.ini.value("GameDir") + std::string(190, 'G')));
     },
     1, 1, "no shortcut fits a path of the setup's 260-byte buffers with GameDir"},
    {"an ExecApp program on a drive", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("ExecApp", "Q:\\VIEWER.EXE,README.TXT")); },
     0, 0,
     "warning: ExecApp \"Q:\\VIEWER.EXE,README.TXT\" begins with a drive letter: the setup takes \"Q:\" for a "
     "disc prefix, as in an item list, and starts \"\\VIEWER.EXE\" instead"},
    {"an InstallSize far from what its items measure", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallSize0", "1000")); }, 0, 0,
     "warning: InstallSize0=1000 is far from what type 0's items measure"},
    {"a check file of a disc no item uses", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("DiskCheckFile1", "DISC1.TAG")); }, 0, 0,
     "warning: DiskCheckFile1 \"DISC1.TAG\" names a check file of disc 1, but no item lies on that disc"},
    // The page has room for 406 x 412 pixels (its dialog units on the test
    // display): one banner is too wide, the other too tall for it, the
    // third just fits.
    {"a banner wider than its place", "Warned",
     [](Fixture& f, const std::string&) {
         return writeBitmap(discPath("WIDE.BMP"), 420, 300, 0x808080) &&
                writeDisc('D', f.ini.set("SetupBmp", "WIDE.BMP"));
     },
     0, 0, "warning: \"WIDE.BMP\" is 420 x 300 pixels, larger than its place on the page (406 x 412)"},
    {"a banner that fits its place", "Banners",
     [](Fixture& f, const std::string&) {
         return writeBitmap(discPath("FITS.BMP"), 400, 380, 0x808080) &&
                writeDisc('D', f.ini.set("SetupBmp", "FITS.BMP"));
     },
     0, 0, "0 fault(s), 0 warning(s)"},
    {"a banner taller than its place", "Warned",
     [](Fixture& f, const std::string&) {
         return writeBitmap(discPath("TALL.BMP"), 300, 420, 0x808080) &&
                writeDisc('D', f.ini.set("SetupBmp", "TALL.BMP"));
     },
     0, 0, "warning: \"TALL.BMP\" is 300 x 420 pixels, larger than its place on the page (406 x 412)"},
    {"a game definition for another title", "Warned",
     [](Fixture& f, const std::string&) {
         f.edition = LATIN_TITLE_EDITION_PATH;
         f.title = LATIN_EDITION_TITLE;
         return writeDisc('D', f.ini.set("GameTitle", LATIN_EDITION_TITLE));
     },
     0, 0, "names the game \"" SETUP_EXPECTED_GAME_TITLE "\", not GameTitle \"" LATIN_EDITION_TITLE "\""},
    {"a single banner that climbs out of the disc", "Warned",
     [](Fixture& f, const std::string&) {
         // D:\..\OUT.BMP is D:\OUT.BMP: the drive's root has no parent.
         return writeBitmap(discPath("OUT.BMP"), 120, 160, 0x3060C0) &&
                writeDisc('D', f.ini.set("SetupBmp", "..\\OUT.BMP"));
     },
     0, 0, "warning: SetupBmp \"..\\OUT.BMP\" climbs out of its folder with \"..\""},
    {"a GameExe cut by its buffer", "Warned",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("GameExe", std::string(300, 'G') + ".EXE"));
     },
     0, 0, "warning: GameExe is 304 bytes long and fills the setup's buffer: it keeps only the first 258"},
    {"a GameExe no file may be named", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("GameExe", "GAME?.EXE")); }, 0, 0,
     "warning: GameExe \"GAME?.EXE\" holds \"?\", which no file name may hold"},
    {"a shortcut name no file may have", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("Shortcut0", "GAME.EXE,ゲーム?")); }, 1, 1,
     "FAULT: Shortcut0 \"ゲーム?\" holds \"?\", which no file name may hold"},
    {"a shortcut name in a folder below the Start-menu folder", "Warned",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("Shortcut0", "GAME.EXE,Tools\\ゲーム")); }, 1,
     1, "FAULT: Shortcut0 \"Tools\\ゲーム\" lies in a folder below the Start-menu folder"},

    // The configuration.
    {"no SETUP.INI", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini) && DeleteFileA(discPath("SETUP.INI").c_str()); },
     1, 1, "FAULT: there is no SETUP.INI in the disc's root"},
    {"another title", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("GameTitle", "別のゲーム")); }, 1, 1,
     "FAULT: GameTitle is \"別のゲーム\", but this edition looks for"},
    // What the player starts: the disc's own SETUP.EXE.
    {"no SETUP.EXE on the disc", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini) && DeleteFileA(discPath("SETUP.EXE").c_str()); },
     1, 1, "FAULT: there is no SETUP.EXE in the disc's root"},
    {"a SETUP.EXE for another title on the disc", "Configuration",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) &&
                CopyFileA(windowsPathOf(LATIN_TITLE_EDITION_PATH).c_str(), discPath("SETUP.EXE").c_str(), FALSE);
     },
     1, 1, "differs in the title: it looks for \"Summer Sonata\""},
    {"a missing key", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.remove("GameExe")); }, 1, 1,
     "FAULT: the setup shows [INSTCMMN] SETUP.INI : GameExe キーが存在しません and ends"},
    {"more shortcuts than the setup takes", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("Shortcuts", "12")); }, 1, 1,
     "(the checker goes on with Shortcuts=1, the keys the file holds for it)"},
    {"more types than the setup takes", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallSelects", "4")); }, 1, 1,
     "SETUP.INI : InstallSelect オーバー and ends"},
    {"UTF-8 SETUP.INI with a byte-order mark", "Configuration",
     [](Fixture& f, const std::string&) {
         std::wstring wide = wideOf(f.ini.text());
         int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
         std::string utf8(bytes, '\0');
         WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), &utf8[0], bytes, NULL, NULL);
         return writeWithText(f, "\xEF\xBB\xBF" + utf8);
     },
     1, 1, "FAULT: SETUP.INI starts with a UTF-8 byte-order mark: Windows' profile reader takes no such mark",
     "Windows' profile reader keeps the mark as part of the first line and never finds [SETUP]; Wine's decodes the "
     "file as UTF-8 and installs"},
    {"a lone lead byte before a bare line feed", "Configuration",
     [](Fixture& f, const std::string&) {
         std::string text = f.ini.text();
         size_t at = text.find("GameExe=GAME.EXE\r\n");
         text.replace(at, 18, "GameExe=GAME.EXE\x83\n");
         return writeWithText(f, text);
     },
     1, 1, "UninstExe キーが存在しません and ends (a consequence of the lone lead byte that ends the value of GameExe"},

    {"a lone lead byte at the end of a comment line", "Configuration",
     [](Fixture& f, const std::string&) {
         std::string text = f.ini.text();
         text.insert(text.find("GameExe=GAME.EXE\r\n"), "; \x83\x5C\x83\n");
         return writeWithText(f, text);
     },
     1, 1, "GameExe キーが存在しません and ends (a consequence of the lone lead byte that ends the comment on line"},
    {"a lone lead byte at the end of the section line", "Configuration",
     [](Fixture& f, const std::string&) {
         std::string text = f.ini.text();
         text.replace(text.find("[SETUP]\r\n"), 9, "[SETUP]\x83\n");
         return writeWithText(f, text);
     },
     1, 1, "キーが存在しません and ends (a consequence of the lone lead byte that ends the section line on line 1"},
    // A missing name is the loader's fault alone: the checker does not go on
    // to measure a path of the value it put in its place.
    {"no CompanyName", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.remove("CompanyName")); }, 1, 1,
     "CompanyName キーが存在しません and ends"},
    {"no GameDir", "Configuration",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.remove("GameDir")); }, 1, 1,
     "GameDir キーが存在しません and ends"},

    // The destination.
    {"a CompanyName of 300 bytes", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", std::string(300, 'M'))); }, 1,
     1, "do not fit a path even below the shortest destination C:\\: the setup would refuse every destination"},
    {"a CompanyName too long for the default destination", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", std::string(245, 'M'))); }, 1,
     1, "FAULT: below the default destination C:\\Program Files CompanyName and GameDir do not fit a path"},
    {"a CompanyName no folder may be named", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", "Mar*low")); }, 1, 1,
     "FAULT: CompanyName \"Mar*low\" holds \"*\", which no folder name may hold"},
    {"a GameDir that is a device name", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("GameDir", "Con.txt")); }, 1, 1,
     "FAULT: GameDir \"Con.txt\" is the device name CON"},
    {"a GameDir that climbs out of the destination", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("GameDir", "..\\..\\Windows\\Game")); }, 1, 1,
     "FAULT: GameDir \"..\\..\\Windows\\Game\" has a part that is empty, \".\" or \"..\""},
    {"a CompanyName with a slash", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", "Mar/low")); }, 1, 1,
     "FAULT: CompanyName \"Mar/low\" holds \"/\", which no folder name may hold"},
    {"a CompanyName with a control character", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", "Mar\x1Flow")); }, 1, 1,
     "FAULT: CompanyName \"Mar\x1Flow\" holds a control character"},
    {"a GameDir ending in a dot", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("GameDir", f.ini.value("GameDir") + ".")); },
     1, 1, "\" has a part that ends in a dot or a blank: Windows drops it from the folder's name"},
    // The profile reader drops blanks around a value, but not inside quotes.
    {"a CompanyName ending in a blank", "Destination",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("CompanyName", "\"Marlow \"")); }, 1, 1,
     "FAULT: CompanyName \"Marlow \" has a part that ends in a dot or a blank"},
    {"a size no drive holds", "Destination",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("InstallSelects", "2")
                                   .set("InstallTitle1", "巨大")
                                   .set("InstallFiles1", "GAME")
                                   .set("InstallSize1", "99999999999999999")
                                   .set("DefaultSelect", "1"));
     },
     1, 1, "FAULT: InstallSize1=99999999999999999 is more than any drive holds"},

    // The listed files and the discs.
    {"a missing item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini.set("InstallFiles0", "GAME,MISSING")) && deleteTree(discPath("MISSING"));
     },
     1, 1, "FAULT: InstallFiles0: \"MISSING\" (disc 0) is missing: D:\\MISSING"},
    {"DiskCheckFile0 missing from the disc", "Files",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("DiskCheckFile0", "DISC0.TAG")); }, 1, 1,
     "FAULT: disc 0: its check file DiskCheckFile0 \"DISC0.TAG\" is missing"},
    {"a further disc without its check file", "Files",
     [](Fixture& f, const std::string& name) {
         f.ini.set("InstallFiles0", "GAME,2:DATA2\\B.BIN").set("DiskCheckFile2", "DISC2.TAG");
         f.discs.push_back({2, furtherDisc(name, 2, {{"DATA2\\B.BIN", 300}})});
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     1, 1, "FAULT: disc 2: its check file DiskCheckFile2 \"DISC2.TAG\" is missing"},
    {"disc 2's check file also on disc 0", "Files",
     [](Fixture& f, const std::string& name) {
         f.ini.set("InstallFiles0", "GAME,2:DATA2\\B.BIN").set("DiskCheckFile2", "DISC2.TAG");
         f.discs.push_back({2, furtherDisc(name, 2, {{"DISC2.TAG", 2}, {"DATA2\\B.BIN", 300}})});
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text()) && writeFileBytes(discPath("DISC2.TAG"), "2");
     },
     1, 1,
     "warning: disc 0 carries the check file DiskCheckFile2 \"DISC2.TAG\" of disc 2: with disc 0 in the drive, "
     "the setup takes it for disc 2 without asking"},
    {"an item missing from a further disc", "Files",
     [](Fixture& f, const std::string& name) {
         f.ini.set("InstallFiles0", "GAME,2:DATA2\\B.BIN").set("DiskCheckFile2", "DISC2.TAG");
         f.discs.push_back({2, furtherDisc(name, 2, {{"DISC2.TAG", 2}})});
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     1, 1, "FAULT: InstallFiles0: \"DATA2\\B.BIN\" (disc 2) is missing"},
    {"an item of a disc without a check file", "Files",
     [](Fixture& f, const std::string& name) {
         // The setup never asks for disc 2 and reads VOICE from drive D:.
         f.ini.set("InstallFiles0", "GAME,2:VOICE");
         f.discs.push_back({2, furtherDisc(name, 2, {{"VOICE\\V001.OGG", 500}})});
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     1, 1,
     "FAULT: InstallFiles0: \"VOICE\" (disc 2) is missing: D:\\VOICE: disc 2 has no DiskCheckFile2, so the setup "
     "never asks for it"},
    {"an item of a disc without a check file, on the disc in the drive", "Files",
     [](Fixture& f, const std::string& name) {
         f.ini.set("InstallFiles0", "GAME,2:VOICE");
         f.discs.push_back({2, furtherDisc(name, 2, {{"VOICE\\V001.OGG", 500}})});
         return writeDisc('D', f.ini);
     },
     0, 0, "warning: InstallFiles0: \"VOICE\" (disc 2) is read from D:\\VOICE, not from the folder given for disc 2"},
    {"disc 0's folder given, but the disc in the drive lacks an item", "Files",
     [](Fixture& f, const std::string& name) {
         // The setup checks the single-disc types on the disc it started
         // from, before the wizard, whatever disc 0 is meant to be.
         f.ini.set("InstallFiles0", "GAME,EXTRA").set("DiskCheckFile0", "DISC0.TAG");
         std::string disc0 = spareDiscFolder(name + "-0");
         f.discs.push_back({0, disc0});
         return writeDisc(disc0, f.ini) && writeFileBytes(joinWindowsPath(disc0, "DISC0.TAG"), "0") &&
                writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     1, 1, "SETUP.INI : InstallFiles0 : \"EXTRA\" ファイルが見つかりません and ends"},

    {"a later folder item ending in a backslash", "Files",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallFiles0", "GAME,MOVIE\\")); }, 1, 1,
     "FAULT: InstallFiles0: \"MOVIE\\\" ends in a backslash: a folder after the first lands in the installation "
     "under its own name, and this one has none"},
    {"a first folder item ending in a backslash", "Files",
     [](Fixture& f, const std::string&) { return writeDisc('D', f.ini.set("InstallFiles0", "GAME\\")); }, 0, 0,
     "InstallFiles0: 1 item(s) checked, 0 missing"},
    // D:\ and the item fit a path; the default destination, 25 bytes
    // longer and more, does not.
    {"a file too long for a path below the default destination", "Files",
     [](Fixture& f, const std::string&) { return writeLongItem(f, "DATA\\" + std::string(230, 'L') + ".BIN", ""); }, 1,
     1, "would land below the default destination at C:\\Program Files (x86)\\Maker\\"},
    {"a folder with a file too long for a path below the default destination", "Files",
     [](Fixture& f, const std::string&) { return writeLongItem(f, "LONG", std::string(230, 'L') + ".BIN"); }, 1, 1,
     "FAULT: InstallFiles0: \"LONG\" brings C:\\Program Files (x86)\\Maker\\"},
    // 226 bytes fit below C:\Program Files\Maker\RowNN, not below the
    // default of 64-bit Windows, 6 bytes longer.
    {"a file too long only below the default destination of 64-bit Windows", "Files",
     [](Fixture& f, const std::string&) { return writeLongItem(f, "DATA\\" + std::string(217, 'L') + ".BIN", ""); }, 1,
     1, "would land below the default destination at C:\\Program Files (x86)\\Maker\\",
     "a 32-bit setup on 64-bit Windows installs below C:\\Program Files (x86), where the path does not fit; this "
     "test bed's 32-bit prefix gives C:\\Program Files, 6 bytes shorter, where it does"},

    // Names in a folder item that the setup's check of its copy refuses.
    {"a name ending in a dot or a blank in a folder item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && touchUnixFile(discPath("GAME"), "READ.ME.") &&
                touchUnixFile(discPath("GAME"), "NOTE ");
     },
     1, 2, "FAULT: InstallFiles0: \"GAME\" brings \"D:\\GAME\\READ.ME.\" ends in a dot or a blank"},
    {"a device name in a folder item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && touchUnixFile(discPath("GAME"), "AUX.DAT") &&
                touchUnixFile(discPath("GAME"), "con.txt");
     },
     1, 2, "brings \"D:\\GAME\\AUX.DAT\" is the device name AUX"},
    {"a character no file name may hold in a folder item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && touchUnixFile(discPath("GAME"), "a:b.txt") &&
                touchUnixFile(discPath("GAME"), "why?.txt");
     },
     1, 2, "which no file name may hold: no such file can be made at the destination"},
    {"names code page 932 cannot write in a folder item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && writeWideFile(discPath("GAME"), L"caf\u00E9.txt") &&
                writeWideFile(discPath("GAME"), L"\uD55C\uAE00.txt");
     },
     1, 2, ", as the setup reads the name in code page 932, is no file on the disc"},
    {"a wave dash written as U+301C in a folder item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && writeWideFile(discPath("GAME"), L"\u301C.txt");
     },
     1, 1, "brings \"D:\\GAME\\?.txt\" holds \"?\" as the setup reads the name"},
    // The disc's folder holds README.TXT already.
    {"two names that differ only in case in a folder item", "Files",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && touchUnixFile(discPath("GAME"), "readme.txt");
     },
     1, 1, "differ only in case: Windows keeps one file of both names"},
    {"a folder with a file too long for a path two levels down", "Files",
     [](Fixture& f, const std::string&) { return writeLongItem(f, "MOVIE", "SUB\\" + std::string(226, 'L') + ".BIN"); },
     1, 1, "FAULT: InstallFiles0: \"MOVIE\" brings C:\\Program Files (x86)\\Maker\\"},

    // The banners.
    {"a missing banner", "Banners",
     [](Fixture& f, const std::string&) {
         return writeDisc('D', f.ini) && DeleteFileA(discPath("BANNER.BMP").c_str());
     },
     1, 1, "FAULT: \"BANNER.BMP\" would not load (the file is missing)"},
    {"a banner of 8 bits per pixel", "Banners",
     [](Fixture& f, const std::string&) {
         std::string grey = bitmapBytes(8, 8, 0x808080);
         grey[28] = 8;
         return writeDisc('D', f.ini) && writeFileBytes(discPath("BANNER.BMP"), grey);
     },
     1, 1, "FAULT: \"BANNER.BMP\" would not load (not 16, 24 or 32 bits per pixel)"},
    {"a banner name too long for a path", "Banners",
     [](Fixture& f, const std::string&) {
         // 259 bytes: the longest item a list holds, one byte too long to be
         // joined below D:\. With spaces, so that Wine lays out the
         // setup's box of it at once (a long word takes it a minute).
         std::string name;
         for (int i = 0; i < 35; ++i) name += "BANNER ";
         f.ini.set("SetupBmp", name + "BANNER1234.BMP");
         return writeDisc('D', defaultSetupIni().set("GameDir", f.ini.value("GameDir"))) &&
                writeFileBytes(discPath("SETUP.INI"), f.ini.text());
     },
     1, 1, "BANNER1234.BMP\": the path is too long to be read"},

    // The corrected files.
    {"a member the archive lacks", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = MISSING_MEMBER_EDITION_PATH;
         return writeDisc('D', f.ini.set("InstallSelects", "2")
                                   .set("InstallTitle1", "別")
                                   .set("InstallFiles1", "GAME")
                                   .set("DefaultSelect", "1"));
     },
     1, 1, "FAULT: UPDATE.INI names the member \"ABSENT.BIN\", which the archive does not give"},
    {"an archive without UPDATE.INI", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = NO_UPDATE_INI_EDITION_PATH;
         return writeDisc('D', f.ini);
     },
     1, 1, "FAULT: the update archive holds no UPDATE.INI"},
    {"a damaged archive", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = DAMAGED_ARCHIVE_EDITION_PATH;
         return writeDisc('D', f.ini);
     },
     1, 1, "FAULT: the update archive cannot be opened"},
    {"a corrected file in a folder the type lacks", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = UPDATE_TEST_EDITION_PATH;
         return writeDisc('D', f.ini.set("InstallSelects", "3")
                                   .set("InstallTitle1", "フル")
                                   .set("InstallFiles1", "FULL")
                                   .set("InstallTitle2", "最小")
                                   .set("InstallFiles2", "LITE")
                                   .set("DefaultSelect", "2")) &&
                writeFileBytes(discPath("GAME\\ソフト\\OLD.TXT"), "old manual\r\n");
     },
     1, 1, "FAULT: type 2: UPDATE.INI item \"MISSING\\README.TXT\" goes into the folder \"MISSING\""},
    {"a corrected file too long for a path", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = LONG_ITEM_EDITION_PATH;
         return writeDisc('D', f.ini);
     },
     1, 1, "FAULT: type 0: an UpdateFile value is too long for a path"},
    {"update lines and members the setup never reads", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = UNREAD_UPDATE_EDITION_PATH;
         return writeDisc('D', f.ini);
     },
     0, 0, "warning: UPDATE.INI line 8: UpdateFile03=GAP.TXT comes after a gap (no UpdateFile02)"},
    {"a corrected file that is a folder of the installation", "Update",
     [](Fixture& f, const std::string&) {
         f.edition = FOLDER_TARGET_EDITION_PATH;
         return writeDisc('D', f.ini);
     },
     1, 1, "FAULT: type 0: UPDATE.INI item \"DATA\" is a folder in the installation"},
};

// ------------------------------------------------------------ the checker

std::string checkerArguments(const Fixture& fixture) {
    std::string arguments;
    if (!fixture.title.empty()) arguments += "--title \"" + fixture.title + "\" ";
    if (!fixture.edition.empty()) arguments += "--setup \"" + windowsPathOf(fixture.edition) + "\" ";
    arguments += "D:\\";
    for (const auto& disc : fixture.discs) arguments += " " + std::to_string(disc.first) + "=" + disc.second;
    return arguments;
}

// ------------------------------------------------------------- the setup

// Every file the installed type's items bring, relative to the
// installation folder, as the shell copies them (the first folder becomes
// the installation folder, later ones land in it, a file at its own path).
// An item is read from the folder of its disc where that disc has a check
// file the setup asks for, else from drive D:.
std::vector<std::string> filesToInstall(const Fixture& fixture) {
    const SetupIni& ini = fixture.ini;
    int types = atoi(ini.value("InstallSelects").c_str());
    int type = atoi(ini.value("DefaultSelect").c_str());
    if (type < 0 || type >= types) type = 0;
    std::vector<std::string> files;
    if (types <= 0) return files;
    std::string value = ini.value("InstallFiles" + std::to_string(type));
    int disc = 0;
    bool installDirMade = false;
    // The list ends at a blank item and after 40 items.
    for (size_t start = 0, count = 0; start <= value.size() && count < 40; ++count) {
        size_t comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? value.size() + 1 : comma + 1;
        if (item.find_first_not_of(' ') == std::string::npos) break;
        if (item.size() > 2 && item[1] == ':') {
            disc = item[0] - '0';
            item = item.substr(2);
        }
        std::string root = discFolder('D');
        for (const auto& further : fixture.discs)
            if (further.first == disc && !ini.value("DiskCheckFile" + std::to_string(disc)).empty())
                root = further.second;
        std::string source = joinWindowsPath(root, item);
        if (!folderExists(source)) {
            files.push_back(item);
        } else {
            std::string name =
                item.substr(item.find_last_of('\\') == std::string::npos ? 0 : item.find_last_of('\\') + 1);
            for (const std::string& file : listFiles(source))
                files.push_back(installDirMade ? joinWindowsPath(name, file) : file);
        }
        installDirMade = true;
    }
    return files;
}

const char* const kStopMessages[] = {"指定されたパスが無効です。", "指定されたドライブが無効です。",
                                     "ディスク容量が足りません"};

// Looked at while the wizard may be ending: a window that has gone, or
// that does not answer at once, is no page that stopped.
bool stoppedOnPage(const SetupProcess& setup, HWND* wizard) {
    *wizard = findWizard(setup.id);
    HWND info = *wizard != NULL ? GetDlgItem(*wizard, IDC_INFO) : NULL;
    char text[256] = {};
    DWORD_PTR copied = 0;
    if (info == NULL ||
        !SendMessageTimeoutA(info, WM_GETTEXT, sizeof text - 1, (LPARAM)text, SMTO_ABORTIFHUNG, 1000, &copied))
        return false;
    for (const char* message : kStopMessages)
        if (strcmp(text, message) == 0) return true;
    return false;
}

// SETUP.EXE /a on the fixture, every box answered: a prompt for a disc of
// the set puts that disc into drive D: once and then gives up, a prompt for
// the game's disc gives up, a restart question says No, any other box is
// taken with OK; a wizard that stops on its page with a message is
// cancelled. The setup's exit code.
int runSetupAnsweringEveryBox(const Fixture& fixture, std::vector<std::string>* seen) {
    SetupProcess setup;
    SetupStart start;
    // The player starts the disc's own SETUP.EXE; without one nothing installs.
    start.program = discPath("SETUP.EXE");
    if (!fileExists(start.program)) {
        seen->push_back("the disc carries no SETUP.EXE");
        return kExitTimedOut;
    }
    start.arguments = "/a";
    if (!startSetup(setup, start)) return kExitTimedOut;
    std::set<int> inserted;
    bool cancelled = false;
    const std::string discPrompt = "」ディスク ";
    for (int answers = 0; answers < 30;) {
        MessageBoxInfo box;
        HWND wizard = NULL;
        bool stopped = false;
        bool event = waitUntil([&] {
            if (!isRunning(setup)) return true;
            if (findMessageBox(setup.id, box)) return true;
            stopped = !cancelled && stoppedOnPage(setup, &wizard);
            return stopped;
        });
        if (!event || !isRunning(setup)) break;
        ++answers;
        if (box.window == NULL) {
            seen->push_back("the wizard stopped on its page with a message");
            cancelled = true;
            pressButton(wizard, IDCANCEL);
            continue;
        }
        seen->push_back(box.text);
        int answer = IDOK;
        size_t prompt = box.text.find(discPrompt);
        if (prompt != std::string::npos) {
            int number = atoi(box.text.c_str() + prompt + discPrompt.size());
            answer = IDCANCEL;
            for (const auto& further : fixture.discs)
                if (further.first == number && inserted.insert(number).second) {
                    ejectDisc('D');
                    insertDisc('D', further.second);
                    answer = IDOK;
                }
        } else if (box.text.find("DVD-ROMドライブに") == 0) {
            answer = IDCANCEL;
        } else if (box.hasButtons({IDYES, IDNO})) {
            answer = IDNO;
        }
        answerMessageBox(box, answer);
    }
    return waitForExit(setup);
}

bool installedCompletely(const Fixture& fixture, const std::vector<std::string>& files, std::string* why) {
    std::string programFiles;
    readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                       programFiles);
    std::string installDir =
        joinWindowsPath(joinWindowsPath(programFiles, fixture.ini.value("CompanyName")), fixture.ini.value("GameDir"));
    std::string instPath;
    if (!readRegistryString(HKEY_CURRENT_USER,
                            "Software\\" + fixture.ini.value("CompanyName") + "\\" + fixture.ini.value("GameDir"),
                            "InstPath", instPath) ||
        instPath != installDir) {
        *why = "no InstPath record naming " + installDir;
        return false;
    }
    for (const std::string& file : files)
        if (!fileExists(joinWindowsPath(installDir, file))) {
            *why = file + " is not in " + installDir;
            return false;
        }
    return true;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

// A sound disc holds the programs SETUP.INI names in its first folder, as
// writeDisc leaves them out; a row whose names cannot be files keeps
// without them.
void carryPrograms(const Fixture& fixture) {
    std::string items = fixture.ini.value("InstallFiles0");
    std::string first = discPath(items.substr(0, items.find(',')));
    if (!folderExists(first)) return;
    for (const char* key : {"GameExe", "UninstExe"}) {
        // Made directly: a name no file may have is a row's own point.
        std::string program = joinWindowsPath(first, fixture.ini.value(key));
        HANDLE file = CreateFileA(program.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
}

// Each row of the group through both programs, in turn, drive D: emptied
// before each.
void runGroup(const char* group) {
    int index = 0;
    for (const Row& row : kRows) {
        ++index;
        if (strcmp(row.group, group) != 0) continue;
        SCOPED_TRACE(row.name);
        std::string name = "row" + std::to_string(index);
        // What a row of long paths left is reached through drive D:, where
        // its paths are short enough.
        deleteTree("D:\\*");
        // Names the Windows calls cannot delete go the way they came.
        if (!deleteTree(discFolder('D'))) {
            ASSERT_TRUE(startUnixProgramOn("/bin/rm -rf", discFolder('D'), "") &&
                        waitUntil([] { return !folderExists(discFolder('D')); }));
        }
        ASSERT_TRUE(CreateDirectoryA(discFolder('D').c_str(), NULL));
        Fixture fixture;
        fixture.ini = defaultSetupIni().set("GameDir", "Row" + std::to_string(index));
        ASSERT_TRUE(row.prepare(fixture, name));
        carryPrograms(fixture);
        // The disc carries the edition that the checker is given.
        if (!fixture.edition.empty() && fileExists(discPath("SETUP.EXE"))) {
            ASSERT_TRUE(CopyFileA(windowsPathOf(fixture.edition).c_str(), discPath("SETUP.EXE").c_str(), FALSE));
        }

        CheckResult check = runChecker(checkerArguments(fixture));
        EXPECT_EQ(row.checkerExit, check.exitCode) << check.output;
        EXPECT_EQ(row.faults, countOf(check.output, "FAULT:")) << check.output;
        EXPECT_NE(std::string::npos, check.output.find(row.report)) << row.report << "\n" << check.output;

        std::vector<std::string> files = filesToInstall(fixture);
        std::vector<std::string> boxes;
        int exitCode = runSetupAnsweringEveryBox(fixture, &boxes);
        std::string why;
        bool installed = exitCode == 1 && installedCompletely(fixture, files, &why);
        // A destination the checker faults is refused on its page, before
        // anything is copied.
        if (strcmp(row.group, "Destination") == 0 && row.checkerExit != 0) {
            EXPECT_NE(boxes.end(),
                      std::find(boxes.begin(), boxes.end(), "the wizard stopped on its page with a message"))
                << joined(boxes);
        }
        if (row.byRule != NULL) {
            EXPECT_TRUE(installed) << "by rule (" << row.byRule << "), yet Wine does not install either: " << why
                                   << "; its boxes:\n"
                                   << joined(boxes);
            continue;
        }
        EXPECT_EQ(check.exitCode == 0, installed)
            << "the setup's exit code " << exitCode << (why.empty() ? "" : ", " + why) << "; its boxes:\n"
            << joined(boxes) << "the checker:\n"
            << check.output;
    }
}

TEST(CheckAgreement, SoundDiscs) {
    runGroup("Sound");
}
TEST(CheckAgreement, DiscsWithWarnings) {
    runGroup("Warned");
}
TEST(CheckAgreement, Configuration) {
    runGroup("Configuration");
}
TEST(CheckAgreement, Destination) {
    runGroup("Destination");
}
TEST(CheckAgreement, ListedFilesAndDiscs) {
    runGroup("Files");
}
TEST(CheckAgreement, Banners) {
    runGroup("Banners");
}
TEST(CheckAgreement, CorrectedFiles) {
    runGroup("Update");
}

// Every group of the table has its test above.
TEST(CheckAgreement, EveryRowBelongsToATest) {
    const char* groups[] = {"Sound", "Warned", "Configuration", "Destination", "Files", "Banners", "Update"};
    for (const Row& row : kRows) {
        bool known = false;
        for (const char* group : groups) known = known || strcmp(group, row.group) == 0;
        EXPECT_TRUE(known) << row.name;
    }
}

} // namespace
