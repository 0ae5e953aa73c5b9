// How the page pacer hands the sample watcher the picture of a window of the
// setup's. The picture is drawn by the window's own thread (WM_PRINT into a
// bitmap of its own), not grabbed from the screen: another program's window
// over the setup's (the Explorer on the Start-menu folder) is then not in
// it, and a page held by the pacer is drawn with every control it shows.
//
// The watcher makes the shared block; the pacer writes one BMP file's bytes
// into it and signals that it is there. For a window the pacer does not hold
// (a message box) the watcher posts it the request message; the wizard's
// thread takes it from its queue, also inside the box's own message loop.
#pragma once

#include <windows.h>

namespace window_picture {

const char kBlockName[] = "SetupSamplePicture";
const char kDrawnEventName[] = "SetupSamplePictureDrawn";
const char kRequestMessageName[] = "SetupSamplePictureRequest";
// A whole 1024x768 screen in 24 bits, with its headers, fits.
const DWORD kCapacity = 4u << 20;

struct Block {
    DWORD size; // bytes of the BMP file below; 0: no picture could be drawn
    char bytes[1];
};

} // namespace window_picture
