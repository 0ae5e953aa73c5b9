// Deletion of a test's files and folders, whatever they hold.
#pragma once

#include <string>

// Deletes a file or a folder with everything in it (or what a wildcard in
// the path's last part matches); true when nothing stands at the path
// afterwards.
bool deleteTree(const std::string& path);
