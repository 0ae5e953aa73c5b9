// Steps that several end-to-end tests share, with their expectations.
#pragma once

#include "driver/driver.h"

namespace e2e {

// Presses Cancel in the wizard and expects what the user then sees: the
// box "インストールが中断されました" under the wizard's caption, with the
// error icon, and an exit code of 0 after OK.
void cancelWizardExpectingInterruption(SetupProcess& setup, HWND wizard);

// Once the wizard has handled everything queued for it (and what that
// queued in turn), no message box is open.
void expectNoBoxOnceSettled(const SetupProcess& setup, HWND wizard);

// Expects the insert-disc prompt of this edition: exact text, caption
// "SETUP", OK and Cancel, no icon. Fills box.
void expectDiscPrompt(const SetupProcess& setup, MessageBoxInfo& box);
// The one error box of a run that ends before the wizard: its text and
// caption, OK alone, then no further box, no wizard and exit code 0.
void expectOnlyErrorBoxThenExitZero(SetupProcess& setup, const std::string& text, const std::string& caption);

} // namespace e2e
