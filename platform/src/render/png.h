// PNG files for screenshots and render-target dumps, and pictures read for the overlay.
#pragma once

#include <string>
#include <vector>

namespace platform::png {

/// Writes `pixels` (rows top first, `channels` bytes per pixel: 3 = RGB, 4 = RGBA) to `path`,
/// replacing any file there. False (and logged) when the file cannot be written.
bool Write(const std::string& path, int width, int height, int channels, const unsigned char* pixels);
/// Reads a PNG or JPEG as RGBA bytes, rows top first. False (and logged) when it cannot be read.
bool Read(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba);
/// The same without logging: false with the reason in `error`, for callers that report it themselves.
bool Decode(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
            std::string& error);

}  // namespace platform::png
