// Whether CompanyName and GameDir can name folders on Windows. The setup
// refuses a destination below names that cannot (the shell would copy the
// game somewhere else, under Wine into the setup's working folder), and
// the disc checker reports them with the same judgement.
#pragma once

enum FolderNameProblem {
    kFolderNameFits,
    kFolderNameCharacter, // < > : " | ? * or a control character
    kFolderNameDevice,    // CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension
    kFolderNameLeaves,    // an empty part, "." or "..": the path leaves its folder
    kFolderNameTrailing,  // a part that ends in a dot or a blank, which Windows drops from the name
};
struct FolderNameCheck {
    FolderNameProblem problem;
    char character;     // kFolderNameCharacter: the byte
    const char* device; // kFolderNameDevice: the device's name in capitals
};
// name: folder names joined by backslashes, each judged on its own. A
// slash is refused like the other characters: Windows takes it for a
// separator as well, which would nest the folders but not the registry
// keys named alike.
FolderNameCheck checkFolderName(const char* name);
