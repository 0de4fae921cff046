// A PNG read back into 8-bit RGB, for tests that look at the pictures the game writes.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  ///< rows from the top, three bytes a pixel

    /// Empty (width 0) when the file cannot be read.
    static RgbImage Load(const std::string& path);
};

}  // namespace testsupport
