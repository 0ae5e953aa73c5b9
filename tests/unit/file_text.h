#pragma once

// Whole files as text, for the unit tests' fixtures.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

// "<missing>" for a file that cannot be opened, so that a comparison
// failure says so.
inline std::string readFile(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL) return "<missing>";
    char buffer[256];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    fclose(file);
    return text;
}

inline void writeFile(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}
