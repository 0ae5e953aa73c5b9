// Walks the real SETUP.EXE through every page of its wizard on the sample
// disc and saves a picture of the wizard window for each page, as 24-bit
// BMP files. Run by scripts/render-wizard-pages.sh under the test harness.
//   render_pages.exe SAMPLE_DISC_FOLDER OUTPUT_FOLDER   (Windows paths)
#include "driver/driver.h"
#include "resource_ids.h"

#include <stdio.h>

#include <string>

using namespace e2e;

namespace e2e {
void reportDriverFailure(const std::string& what) { fprintf(stderr, "driver: %s\n", what.c_str()); }
}  // namespace e2e

namespace {

// The window's screen rectangle, caption and frame included.
bool saveWindowPicture(HWND window, const std::string& path) {
    RECT rect;
    return GetWindowRect(window, &rect) && saveScreenshot(path, &rect);
}

bool copyDisc(const std::string& from, const std::string& to) {
    // The shell copies the folder's contents into the empty drive folder.
    std::string source = joinWindowsPath(from, "*");
    source.push_back('\0');
    std::string destination = to;
    destination.push_back('\0');
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_COPY;
    operation.pFrom = source.c_str();
    operation.pTo = destination.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | FOF_SILENT;
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

struct Page {
    HWND wizard;
    std::string folder;
    int failures = 0;

    // Waits for the page's information text, lets it paint, and saves it.
    void save(const std::string& name, const std::string& infoText, DWORD settleMs = 0) {
        if (!waitForControlText(wizard, IDC_INFO, infoText, 60000)) {
            fprintf(stderr, "%s: the page did not appear (information text: %s)\n", name.c_str(),
                    controlText(wizard, IDC_INFO).c_str());
            ++failures;
            return;
        }
        // The install step opens an Explorer window on the Start-menu
        // folder, which comes up on top of everything once it is mapped;
        // with no window manager to stack them, give it the time to appear
        // and lift the wizard above it for the picture.
        Sleep(settleMs);
        SetWindowPos(wizard, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Sleep(700);
        std::string path = joinWindowsPath(folder, name + ".bmp");
        bool saved = saveWindowPicture(wizard, path);
        SetWindowPos(wizard, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (saved) {
            printf("%s\n", path.c_str());
        } else {
            fprintf(stderr, "%s: no picture\n", name.c_str());
            ++failures;
        }
    }
};

void endRun(SetupProcess& setup, int button) {
    if (findWizard(setup.id) != NULL) pressButton(findWizard(setup.id), button);
    MessageBoxInfo box;
    // After Cancel the interruption box follows.
    if (waitForMessageBox(setup, box, 5000)) answerMessageBox(box, IDOK);
    waitForExit(setup, 30000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: render_pages SAMPLE_DISC_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    std::string sample = argv[1], output = argv[2];
    if (!copyDisc(sample, discFolder('D'))) {
        fprintf(stderr, "cannot put the sample disc into drive D:\n");
        return 1;
    }
    const std::string title = expectedGameTitle();
    int failures = 0;

    // The pages in order, up to the finish page.
    {
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        HWND wizard = waitForWizard(setup);
        if (wizard == NULL) return 1;
        Page page{wizard, output};
        page.save("1-welcome", "「" + title + "」のインストールを開始します");
        pressButton(wizard, IDOK);
        page.save("2-type", "インストール方法を選択して下さい");
        pressButton(wizard, IDOK);
        page.save("3-destination", "インストール先を指定して下さい");
        pressButton(wizard, IDOK);
        page.save("5-finish", "「" + title + "」のインストールが完了しました", 3000);
        failures += page.failures;
        endRun(setup, IDOK);
    }

    // The page on which the install step stops when the destination is refused.
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Marlow");
        SetupProcess setup;
        if (!startSetup(setup, "")) return 1;
        HWND wizard = waitForWizard(setup);
        if (wizard == NULL) return 1;
        Page page{wizard, output};
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール方法を選択して下さい");
        pressButton(wizard, IDOK);
        waitForControlText(wizard, IDC_INFO, "インストール先を指定して下さい");
        setEditText(wizard, IDC_DEST_EDIT, "Q:\\Games");
        pressButton(wizard, IDOK);
        page.save("4-destination-refused", "指定されたドライブが無効です。");
        failures += page.failures;
        endRun(setup, IDCANCEL);
    }
    return failures == 0 ? 0 : 1;
}
