// A folder that already stands where the game would go belongs to the
// user: neither a cancelled wizard nor a failed installation deletes it.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

// The user's own files at the default destination and where an empty
// destination root would point (the setup runs in C:\).

struct UserFolder {
    std::string folder;
    void plant() { ASSERT_TRUE(writeFileBytes(joinWindowsPath(folder, "SAVE\\save000.dat"), "mine")); }
    void expectIntact() const {
        std::string bytes;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(folder, "SAVE\\save000.dat"), bytes)) << folder;
        EXPECT_EQ("mine", bytes) << folder;
    }
};

// The user's own files at the default destination and where an empty
// destination root would point (the setup runs in C:\).
std::vector<UserFolder> plantUserFolders() {
    std::vector<UserFolder> folders = {{"C:\\Maker\\Game"}, {defaultInstallDir()}};
    for (UserFolder& f : folders) f.plant();
    return folders;
}

bool startInRoot(SetupProcess& setup, const std::string& arguments) {
    SetupStart start;
    start.arguments = arguments;
    start.workingFolder = "C:\\";
    return startSetup(setup, start);
}

enum class CancelOn { Welcome, TypePage, DestinationPage, StoppedOnPage };

TEST(InstallExistingFolder, SurvivesCancelOnEveryPage) {
    // Type 1 is too large for any drive, so that Next on the destination
    // page stops there.
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "2")
                       .set("InstallTitle1", "巨大")
                       .set("InstallFiles1", "GAME")
                       .set("InstallSize1", "18446744073709551615");
    ASSERT_TRUE(writeDisc('D', ini));
    std::vector<UserFolder> folders = plantUserFolders();
    struct {
        const char* name;
        CancelOn page;
    } cases[] = {{"welcome", CancelOn::Welcome},
                 {"type page", CancelOn::TypePage},
                 {"destination page", CancelOn::DestinationPage},
                 {"stopped on the page", CancelOn::StoppedOnPage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("cancel on the ") + c.name);
        SetupProcess setup;
        ASSERT_TRUE(startInRoot(setup, ""));
        HWND wizard = waitForWizard(setup);
        ASSERT_NE(nullptr, wizard);
        if (c.page != CancelOn::Welcome) {
            pressButton(wizard, IDOK);
            ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kTypePageText));
        }
        if (c.page == CancelOn::DestinationPage || c.page == CancelOn::StoppedOnPage) {
            if (c.page == CancelOn::StoppedOnPage) pressButton(wizard, IDC_TYPE1);
            pressButton(wizard, IDOK);
            ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kDestinationPageText));
        }
        if (c.page == CancelOn::StoppedOnPage) {
            pressButton(wizard, IDOK);
            ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, "ディスク容量が足りません"));
        }
        pressButton(wizard, IDCANCEL);
        expectInterruptedRun(setup);
        for (const UserFolder& f : folders) f.expectIntact();
    }
}

TEST(InstallExistingFolder, SurvivesAFailedCopy) {
    SetupIni ini = defaultSetupIni().set("InstallFiles0", "GAME,MOVIE");
    ASSERT_TRUE(writeDisc('D', ini));
    std::vector<UserFolder> folders = plantUserFolders();
    SetupProcess setup;
    ASSERT_TRUE(startInRoot(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    // MOVIE vanishes from the disc after the sizes were measured.
    ASSERT_TRUE(removeFromDisc("MOVIE"));
    pressButton(wizard, IDOK);

    expectErrorBox(setup, "SETUP.INI : InstallFiles0 : \"MOVIE\" のコピーに失敗しました");
    expectInterruptedRun(setup);
    for (const UserFolder& f : folders) f.expectIntact();
}

} // namespace
