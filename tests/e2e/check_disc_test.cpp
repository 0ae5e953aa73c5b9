// The disc checker, run as an engineer runs it on a disc folder: a clean
// disc passes with the sizes the wizard itself shows, and a disc with many
// faults has every one of them reported in one run.
#include "check_runner.h"
#include "resource_ids.h"
#include "steps.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

using namespace e2e;

namespace {

TEST(CheckDisc, CleanDiscPassesWithTheSizesTheWizardShows) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "2")
                       .set("InstallTitle1", "最小")
                       .set("InstallFiles1", "GAME,MOVIE.DAT")
                       .set("DiskCheckFile0", "GAME");
    ASSERT_TRUE(writeDisc('D', ini));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE"), "MZ"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\UNINST.EXE"), "MZ"));

    CheckResult check = runChecker("D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    EXPECT_EQ(0, countOf(check.output, "FAULT")) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("\nListed files and folders (InstallFiles0 and 1), per disc\n"))
        << check.output;
    EXPECT_NE(std::string::npos, check.output.find("0 fault(s), 0 warning(s)")) << check.output;

    // The same disc in the real setup: the type page's labels are the
    // checker's size lines.
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, "インストール方法を選択して下さい"));
    for (int type = 0; type < 2; ++type) {
        std::string label = controlText(wizard, type == 0 ? IDC_TYPE0 : IDC_TYPE1);
        EXPECT_NE(std::string::npos, check.output.find("  " + std::to_string(type) + ": " + label + "\n"))
            << label << "\n" << check.output;
    }
    pressButton(wizard, IDCANCEL);
    MessageBoxInfo box;
    if (waitForMessageBox(setup, box)) answerMessageBox(box, IDOK);
    waitForExit(setup);
}

// Game Explorer registers the game from setup.dll in the installation
// folder: a type that puts none there is warned of, also one whose folder
// holding it lands inside the installation after a file was copied first.
TEST(CheckDisc, WarnsOfATypeThatInstallsNoGameDefinition) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "ムービー")
                       .set("InstallFiles1", "MOVIE.DAT")
                       .set("InstallTitle2", "逆順")
                       .set("InstallFiles2", "MOVIE.DAT,GAME");
    ASSERT_TRUE(writeDisc('D', ini));
    ASSERT_TRUE(fileExists(joinWindowsPath(discFolder('D'), "GAME\\setup.dll")));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE"), "MZ"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\UNINST.EXE"), "MZ"));

    CheckResult check = runChecker("D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    const char* expected[] = {
        "  type 0: installs setup.dll for \"" SETUP_EXPECTED_GAME_TITLE "\"\n",
        "warning: type 1 installs no setup.dll: the setup would show \"ゲームエクスプローラへの登録に失敗したので"
        "処理をスキップします\"",
        "warning: type 2 installs no setup.dll",
        // The same layout holds no GAME.EXE there either, for three uses of it.
        "warning: GameExe \"GAME.EXE\" is not a file that type 2's installation holds there",
        "\nListed files and folders (InstallFiles0 to 2), per disc\n",
        "0 fault(s), 8 warning(s): the setup would install from this disc",
    };
    for (const char* line : expected) EXPECT_NE(std::string::npos, check.output.find(line)) << line << "\n" << check.output;
}

TEST(CheckDisc, ReportsEveryFaultOfADiscInOneRun) {
    // The files are made for a sound configuration; then SETUP.INI is
    // replaced by one that asks for what the disc lacks.
    SetupIni files = defaultSetupIni().set("InstallSelects", "2").set("InstallTitle1", "別").set("InstallFiles1", "GAME");
    ASSERT_TRUE(writeDisc('D', files));
    std::string grey = bitmapBytes(8, 8, 0x808080);
    grey[28] = 8;  // biBitCount: a palette image, which the banner cannot show
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GREY.BMP"), grey));
    // Disc 2 of the set carries its data but not its check file.
    ASSERT_TRUE(makeFolderWithFiles(joinWindowsPath(discFolder('E'), "DISC2DATA"), {{"A.BIN", 10}}));

    SetupIni faulty = files;
    faulty.remove("GameExe")
        .set("GameDir", "..\\..\\victim")
        .set("SetupBmp", "BANNER.BMP,GONE.BMP,GREY.BMP")
        .set("InstallFiles0", "GAME,MISSING,VOICE")
        .set("InstallFiles1", "GAME,2:DISC2DATA")
        .set("DiskCheckFile2", "DISC2.TAG")
        .set("Shortcuts", "2")
        .set("Shortcut0", "GAME.EXE")
        .set("Shortcut1", "GAME.EXE,..\\ゲーム")
        .set("ExecApp", "notepad.exe");
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), faulty.text()));
    ASSERT_TRUE(putSetupOnDisc(MISSING_MEMBER_EDITION_PATH));

    CheckResult check = runChecker("--title \"Summer Sonata\" --setup \"" + windowsPathOf(MISSING_MEMBER_EDITION_PATH) +
                                   "\" D:\\ 2=E:\\");
    EXPECT_EQ(1, check.exitCode);
    const char* expected[] = {
        "GameTitle is \"" SETUP_EXPECTED_GAME_TITLE "\", but this edition looks for \"Summer Sonata\"",
        "[INSTCMMN] SETUP.INI : GameExe キーが存在しません",
        "[INSTCMMN] SETUP.INI : Shortcut0 エラー",
        "[INSTCMMN] SETUP.INI : ExecApp エラー",
        "InstallFiles0: \"MISSING\" (disc 0) is missing",
        "InstallFiles0: \"VOICE\" (disc 0) is missing",
        "disc 2: its check file DiskCheckFile2 \"DISC2.TAG\" is missing",
        "\"GONE.BMP\" would not load (the file is missing)",
        "\"GREY.BMP\" would not load (not 16, 24 or 32 bits per pixel): the setup shows [",
        "UPDATE.INI names the member \"ABSENT.BIN\", which the archive does not give: the setup shows [",
        "FAULT: GameDir \"..\\..\\victim\" has a part that is empty, \".\" or \"..\", which leaves the destination's folder",
        "warning: Shortcut1 \"..\\ゲーム\" climbs out of its folder",
        "warning: UPDATE.INI item \"..\\OUTSIDE.TXT\" climbs out of its folder",
        "SETUP.EXE on the disc looks for the title \"" SETUP_EXPECTED_GAME_TITLE "\", the check is for \"Summer Sonata\"",
        "12 fault(s), 2 warning(s): the setup would not install from this disc",
    };
    for (const char* line : expected) EXPECT_NE(std::string::npos, check.output.find(line)) << line << "\n" << check.output;
    EXPECT_EQ(12, countOf(check.output, "FAULT:")) << check.output;
}

TEST(CheckDisc, ASingleDiscTypeIsLookedForOnTheDiscWithSetupIni) {
    // The setup measures such a type on the disc it started from before the
    // wizard opens, whatever other folder is given for disc 0.
    SetupIni ini = defaultSetupIni().set("InstallFiles0", "GAME,EXTRA");
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), ini.text()));
    ASSERT_TRUE(writeDisc('E', ini));

    CheckResult check = runChecker("D:\\ 0=E:\\");
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos, check.output.find(" 修正セットアップ] SETUP.INI : InstallFiles0 : \"EXTRA\" "
                                                   "ファイルが見つかりません and ends"))
        << check.output;
    EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;
}

// The corrected files against what the disc's types install, on the discs
// where the real setup's runs are known (update_test.cpp): a folder no type
// holds fails the write; with OverwriteOnly an item the installation does
// not hold, a folder among them, or one too long for a path is left alone.
TEST(CheckDisc, UpdateItemsAreJudgedByWhatTheTypeInstalls) {
    SetupIni threeTypes = defaultSetupIni()
                              .set("InstallSelects", "3")
                              .set("InstallTitle1", "フル")
                              .set("InstallFiles1", "FULL")
                              .set("InstallTitle2", "最小")
                              .set("InstallFiles2", "LITE");
    ASSERT_TRUE(writeDisc('D', threeTypes));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
    ASSERT_TRUE(putSetupOnDisc(UPDATE_TEST_EDITION_PATH));
    CheckResult check = runChecker("--setup \"" + windowsPathOf(UPDATE_TEST_EDITION_PATH) + "\" D:\\");
    EXPECT_EQ(1, check.exitCode) << check.output;
    EXPECT_NE(std::string::npos,
              check.output.find("FAULT: type 2: UPDATE.INI item \"MISSING\\README.TXT\" goes into the folder \"MISSING\""))
        << check.output;
    // Each corrected file is named with the member it comes from and where
    // it lands in the default installation.
    const char* landings[] = {
        "  type 0: README.TXT → README.TXT (C:\\Program Files\\Maker\\Game\\README.TXT)\n",
        "  type 0: MANUAL.TXT → ソフト\\MANUAL.TXT (C:\\Program Files\\Maker\\Game\\ソフト\\MANUAL.TXT)\n",
        "  type 1: DATA.BIN → DATA\\DATA.BIN (C:\\Program Files\\Maker\\Game\\DATA\\DATA.BIN)\n",
    };
    for (const char* line : landings) EXPECT_NE(std::string::npos, check.output.find(line)) << line << check.output;
    EXPECT_EQ(1, countOf(check.output, "FAULT:")) << check.output;

    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(putSetupOnDisc(OVERWRITE_ONLY_EDITION_PATH));
    check = runChecker("--setup \"" + windowsPathOf(OVERWRITE_ONLY_EDITION_PATH) + "\" D:\\");
    EXPECT_EQ(0, check.exitCode) << check.output;
    EXPECT_EQ(0, countOf(check.output, "FAULT:")) << check.output;
}

// An item on a disc whose folder was not given cannot be looked at: what
// it brings is not known, and nothing may be judged missing for want of it.
// Type 2's corrected file goes into MISSING, which only disc 2 brings.
TEST(CheckDisc, AFolderOfADiscNotGivenIsNeverTakenForMissing) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "フル")
                       .set("InstallFiles1", "FULL")
                       .set("InstallTitle2", "最小")
                       .set("InstallFiles2", "LITE,2:MISSING")
                       .set("DiskCheckFile2", "DISC2.TAG");
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallSelects", "2").set("InstallTitle1", "フル")
                                   .set("InstallFiles1", "FULL").set("InstallFiles0", "GAME,LITE")));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"), ini.text()));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
    ASSERT_TRUE(putSetupOnDisc(UPDATE_TEST_EDITION_PATH));
    const std::string edition = "--setup \"" + windowsPathOf(UPDATE_TEST_EDITION_PATH) + "\" D:\\";

    CheckResult check = runChecker(edition);
    EXPECT_EQ(std::string::npos, check.output.find("goes into the folder \"MISSING\"")) << check.output;
    EXPECT_NE(std::string::npos, check.output.find("  disc 2 is another disc")) << check.output;
    EXPECT_EQ(0, countOf(check.output, "FAULT:")) << check.output;

    // Given, disc 2 shows what the type holds: with the folder, nothing is
    // wrong; without it, the corrected file has nowhere to go.
    ASSERT_TRUE(makeFolderWithFiles(discFolder('E'), {{"DISC2.TAG", 2}, {"MISSING\\NOTE.TXT", 10}}));
    check = runChecker(edition + " 2=E:\\");
    EXPECT_EQ(0, countOf(check.output, "FAULT:")) << check.output;
    ASSERT_TRUE(DeleteFileA(joinWindowsPath(discFolder('E'), "MISSING\\NOTE.TXT").c_str()) &&
                RemoveDirectoryA(joinWindowsPath(discFolder('E'), "MISSING").c_str()));
    check = runChecker(edition + " 2=E:\\");
    EXPECT_NE(std::string::npos, check.output.find("FAULT: InstallFiles2: \"MISSING\" (disc 2) is missing")) << check.output;
}

// The disc's own SETUP.EXE is what the player starts: one that is missing,
// or that is not the edition's build, is a fault naming what differs. The
// signed edition carries the same title and archive as the unsigned one.
TEST(CheckDisc, TheDiscCarriesTheEditionsOwnSetup) {
    struct Case {
        const char* name;
        const char* onDisc;  // NULL: no SETUP.EXE
        const char* edition;
        const char* report;
        const char* notReported;  // a part that must not be named
    } cases[] = {
        {"missing", NULL, UPDATE_TEST_EDITION_PATH, "FAULT: there is no SETUP.EXE in the disc's root", "differs in"},
        {"same build", UPDATE_TEST_EDITION_PATH, UPDATE_TEST_EDITION_PATH, "  the edition's build, byte for byte", "FAULT"},
        {"title", LATIN_TITLE_EDITION_PATH, SETUP_EXE_PATH,
         "differs in the title: it looks for \"Summer Sonata\", the edition for \"" SETUP_EXPECTED_GAME_TITLE "\":",
         "the update archive (resource"},
        {"archive", UPDATE_TEST_EDITION_PATH, SETUP_EXE_PATH, "differs in the update archive (resource UPDATE 102): ",
         "the title:"},
        {"signature", UPDATE_TEST_EDITION_PATH, SIGNED_UPDATE_EDITION_PATH,
         "differs in the signature: it is not signed, the edition is: copy", "the update archive (resource"},
        {"signature taken away", SIGNED_UPDATE_EDITION_PATH, UPDATE_TEST_EDITION_PATH,
         "differs in the signature: it is signed, the edition is not: copy", "program itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder that the test edition's corrected files go into.
        ASSERT_TRUE(writeDisc('D', defaultSetupIni()) &&
                    writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n"));
        std::string onDisc = joinWindowsPath(discFolder('D'), "SETUP.EXE");
        ASSERT_TRUE(c.onDisc == NULL ? DeleteFileA(onDisc.c_str()) : putSetupOnDisc(c.onDisc));
        CheckResult check = runChecker("--setup \"" + windowsPathOf(c.edition) + "\" D:\\");
        EXPECT_NE(std::string::npos, check.output.find(c.report)) << check.output;
        EXPECT_EQ(std::string::npos, check.output.find(c.notReported)) << check.output;
        bool same = c.onDisc != NULL && strcmp(c.onDisc, c.edition) == 0;
        EXPECT_EQ(same ? 0 : 1, check.exitCode) << check.output;
        EXPECT_EQ(same ? 0 : 1, countOf(check.output, "FAULT:")) << check.output;
    }

    // Checked for another title, the disc's edition is held against that
    // title and the build's update archive only.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameTitle", LATIN_EDITION_TITLE)));
    for (const char* onDisc : {LATIN_TITLE_EDITION_PATH, SETUP_EXE_PATH}) {
        SCOPED_TRACE(onDisc);
        ASSERT_TRUE(putSetupOnDisc(onDisc));
        bool latin = strcmp(onDisc, LATIN_TITLE_EDITION_PATH) == 0;
        CheckResult check = runChecker("--title \"" LATIN_EDITION_TITLE "\" D:\\");
        EXPECT_EQ(latin ? 0 : 1, check.exitCode) << check.output;
        EXPECT_NE(std::string::npos, check.output.find(latin ? "  an edition for the title checked, with the update archive of "
                                                            : "FAULT: SETUP.EXE on the disc looks for the title \""))
            << check.output;
    }
}

}  // namespace

namespace {

// A control's place in the wizard's client area, in pixels.
RECT placeOnPage(HWND wizard, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(wizard, id), &rect);
    MapWindowPoints(NULL, wizard, (POINT*)&rect, 2);
    return rect;
}

// The room the checker gives a banner is the page as the wizard draws it:
// from the banner's corner to the text column on its right, and down to
// the page's lower edge less the margin the banner keeps at the top.
TEST(CheckDisc, TheBannerRoomIsThePageAsTheWizardDrawsIt) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    CheckResult check = runChecker("D:\\");
    int width = 0, height = 0;
    size_t at = check.output.find("the page has room for ");
    ASSERT_NE(std::string::npos, at) << check.output;
    ASSERT_EQ(2, sscanf(check.output.c_str() + at, "the page has room for %d x %d", &width, &height)) << check.output;

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    RECT page = {}, banner = placeOnPage(wizard, IDC_BANNER), text = placeOnPage(wizard, IDC_INFO);
    GetClientRect(wizard, &page);
    EXPECT_EQ(text.left - banner.left, width);
    EXPECT_EQ(page.bottom - 2 * banner.top, height);
    pressButton(wizard, IDCANCEL);
    MessageBoxInfo box;
    if (waitForMessageBox(setup, box)) answerMessageBox(box, IDOK);
    waitForExit(setup);
}

}  // namespace
