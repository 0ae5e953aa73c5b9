// The setup wizard: one modal dialog whose controls serve every page.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "config/setup_state.h"

INT_PTR CALLBACK wizardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Formats the text (wvsprintfA rules, at most 1024 bytes) into IDC_INFO.
// Texts that come from SETUP.INI are passed as the argument of "%s", never
// as the format: a percent sign in them must not reach the formatter.
void setInfoText(const char* format, ...);

// The radio button of installation type 0, 1 and 2.
extern const int32_t typeRadioIds[kMaxInstallTypes];

// Page set-ups. showWelcomePage returns false when the banner could not be
// loaded; the dialog has then been ended with -1.
bool showWelcomePage(HWND dialog);
void showTypePage(HWND dialog);
void showDestinationPage(HWND dialog);
// The installing page's progress bar: shown at 0 when the copy starts,
// hidden on the finish page; position in 0..kCopyProgressRange.
void showCopyProgress(HWND dialog, bool show);
void setCopyProgress(HWND dialog, uint32_t position);
// The folder browser; does nothing unless the destination page is shown.
void browseForInstallRoot(HWND dialog);

// The type preselected when the wizard opens: DefaultSelect when it names
// one of the configured types, otherwise 0.
int32_t initialSelectedType(const SetupConfig& config);
// Which of the SetupBmp names a draw of the generator (0 to 32767) picks.
int32_t bannerIndexForDraw(int draw, int32_t lastSetupBmpIndex);
// The destination preview: root\CompanyName\GameDir. The buffer holds the
// longest text the wizard can make (the edit box gives at most 259 bytes,
// each name at most 259); a longer root is refused with an empty text.
enum : size_t { kPreviewSize = 3 * kPathSize + 2 };
bool composeDestinationPreview(const char* root, char (&preview)[kPreviewSize]);

// The label of an installation type on the type page: its title and its
// size as a short text. False when it would not fit the buffer.
bool formatTypeLabel(const InstallType& type, char (&label)[kMessageSize]);

// A byte count as a short text ("700 MB", "4.37 GB"). Returns buffer, or
// NULL with buffer untouched when the text and its NUL would not fit.
char* formatSize(int64_t count, char* buffer, size_t bufferLength);

// True when a file image of size bytes is a bitmap the banner can show
// as stored: a 40-byte info header at offset 14, 16, 24 or 32 bits per
// pixel uncompressed, no colour table, bottom-up, and every pixel row
// inside the image from offset 54 on.
bool bannerImageFits(const void* image, DWORD size);
// Why such an image does not fit (an English phrase), NULL when it does.
const char* bannerImageProblem(const void* image, DWORD size);
// Reads the bitmap file and shows it in the dialog's static control.
// False after the "Can't load" box when the file cannot be read or does
// not fit the layout above; true otherwise, also when there is no such
// control or no bitmap section could be made. *shown is the bitmap now in
// the control, which the caller deletes once the control lets it go; NULL
// when none was made. A bitmap the control held before is deleted.
bool showBannerFile(HWND dialog, int controlId, const char* path, HBITMAP* shown);
// showBannerFile for the wizard: the bitmap shown is kept in bannerBitmap
// until the run ends.
bool loadBannerBitmap(HWND dialog, int controlId, const char* path);
