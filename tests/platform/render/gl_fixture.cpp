/*
 * Decodes an image file with stb_image, whose implementation is compiled into this source file
 * with static linkage, and copies the pixels into the image's own buffer.
 */
#include "gl_fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform::testing {

Image Image::Load(const std::string& path) {
    Image img;
    int channels = 0;
    // The final 3 asks for RGB whatever the file holds, so the copy below takes width * height * 3
    // bytes.
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 3);
    if (data) {
        img.rgb.assign(data, data + static_cast<size_t>(img.width) * img.height * 3);
        stbi_image_free(data);
    }
    return img;
}

}  // namespace platform::testing
