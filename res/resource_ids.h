// Resource and control ids, shared by the code and the resource script.
#pragma once

#define IDD_WIZARD 101
#define IDR_UPDATE_ARCHIVE 102
#define RT_UPDATE_ARCHIVE "UPDATE"
// The edition's title as its code page 932 bytes, which the disc checker
// reads from a setup program; each edition's script adds it.
#define IDR_EDITION_TITLE 1
#define RT_EDITION_TITLE "EDITIONTITLE"

// IDOK (1) is Next/Finish and IDCANCEL (2) Cancel.
#define IDC_BACK 4
#define IDC_INFO 1001
#define IDC_DEST_EDIT 1002
#define IDC_BROWSE 1003
#define IDC_BANNER 1004
#define IDC_TYPE0 1005
#define IDC_TYPE1 1006
#define IDC_TYPE2 1007
#define IDC_DIRECTX 1008
#define IDC_DEST_PREVIEW 1009
// The installing page's bar: how much of the type has been copied.
#define IDC_COPY_PROGRESS 1010
