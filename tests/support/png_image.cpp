/*
 * Decodes an image file through a private static copy of stb_image and copies the pixels into a
 * vector, so the decoder's buffer is freed before returning.
 */
#include "png_image.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testsupport {

RgbImage RgbImage::Load(const std::string& path) {
    RgbImage img;
    int channels = 0;
    // The 3 forces RGB output, so a 2x2 picture with alpha still copies 12 bytes.
    if (unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 3)) {
        img.rgb.assign(data, data + static_cast<size_t>(img.width) * img.height * 3);
        stbi_image_free(data);
    } else {
        img.width = img.height = 0;
    }
    return img;
}

}  // namespace testsupport
