// PNG files for screenshots and render-target dumps.
#pragma once

#include <string>

namespace platform::png {

/// Writes `pixels` (rows top first, `channels` bytes per pixel: 3 = RGB, 4 = RGBA) to `path`,
/// replacing any file there. False (and logged) when the file cannot be written.
bool Write(const std::string& path, int width, int height, int channels, const unsigned char* pixels);

}  // namespace platform::png
