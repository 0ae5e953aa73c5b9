/*
 * Checks the message boxes of a running setup. Where the run is to end, a step answers the box
 * before waiting for the exit code, since an open box holds the setup up. A failed ASSERT leaves
 * only the step, so the calling test goes on unless it checks for fatal failures.
 */
#include "steps.h"

#include <gtest/gtest.h>

namespace e2e {

void cancelWizardExpectingInterruption(SetupProcess& setup, HWND wizard) {
    pressButton(wizard, IDCANCEL);
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no box after Cancel";
    EXPECT_EQ("インストールが中断されました", box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDOK}));
    answerMessageBox(box, IDOK);
    // A completed installation exits with 1, so 0 tells the interruption apart.
    EXPECT_EQ(0, waitForExit(setup));
}

void expectOnlyErrorBoxThenExitZero(SetupProcess& setup, const std::string& text, const std::string& caption) {
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no box, expected " << text;
    EXPECT_EQ(text, box.text);
    EXPECT_EQ(caption, box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDOK}));
    answerMessageBox(box, IDOK);

    std::string then;
    EXPECT_TRUE(endsWithoutWindow(setup, &then)) << "then: " << then;
    EXPECT_EQ(0, waitForExit(setup));
}

void expectNoBoxOnceSettled(const SetupProcess& setup, HWND wizard) {
    // The search below does not wait, so a box still on its way would be missed without this.
    ASSERT_TRUE(settleDialog(wizard));
    MessageBoxInfo box;
    EXPECT_FALSE(findMessageBox(setup.id, box)) << "a box: " << box.text;
}

// Leaves the prompt open; the caller has to answer it through box.
void expectDiscPrompt(const SetupProcess& setup, MessageBoxInfo& box) {
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no insert-disc prompt";
    EXPECT_EQ("DVD-ROMドライブに「" + expectedGameTitle() + "」ゲームディスクを入れて下さい", box.text);
    EXPECT_EQ("SETUP", box.caption);
    EXPECT_EQ(BoxIcon::None, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDOK, IDCANCEL}));
}

} // namespace e2e
