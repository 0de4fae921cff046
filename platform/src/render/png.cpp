/*
 * Reads and writes picture files through the stb libraries, compiled here with internal linkage.
 * Pixels cross as packed 8-bit rows, and failures come back as false. Read is Decode plus a log
 * line, so a change to decoding affects both.
 */
#include "render/png.h"

#include "platform/log.h"

// The single-file library is written for C; its C++ warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace platform::png {

bool Write(const std::string& path, int width, int height, int channels, const unsigned char* pixels) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) {
        log::Error("[png::Write] nothing to write to {0} ({1}x{2}, {3} channels)", path, width, height,
                   channels);
        return false;
    }
    // The last argument is the row stride, so rows must have no padding: 100 RGB pixels take
    // exactly 300 bytes.
    if (!stbi_write_png(path.c_str(), width, height, channels, pixels, width * channels)) {
        log::Error("[png::Write] cannot write {0}", path);
        return false;
    }
    return true;
}

bool Decode(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
            std::string& error) {
    int channels = 0;
    // The final 4 forces RGBA output, while `channels` receives the file's own count, so the copy
    // below uses 4.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unreadable";
        return false;
    }
    // The cast comes first so the product is computed in size_t, not int. The buffer belongs to
    // stb and is freed once copied.
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

bool Read(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba) {
    std::string error;
    if (!Decode(path, width, height, rgba, error)) {
        log::Error("[png::Read] cannot read the picture {0}: {1}", path, error);
        return false;
    }
    return true;
}

}  // namespace platform::png
