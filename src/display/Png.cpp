#include "display/Png.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace velmar {

// libpng's simplified interface keeps its error jumps inside the library.

PictureData ReadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("Cannot read PNG " + path + ": " + image.message);
    image.format = PNG_FORMAT_BGRA;
    if (image.width == 0 || image.height == 0 || image.width > 32768 || image.height > 32768) {
        png_image_free(&image);
        throw std::runtime_error("Cannot read PNG " + path + ": unsupported size");
    }
    PictureData pic;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        throw std::runtime_error("Cannot read PNG " + path + ": " + image.message);
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* p = bytes.data() + 4 * i;   // B, G, R, A; alpha is dropped
        pic.pixels[i] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    return pic;
}

void WritePng(const std::string& path, const PictureData& picture) {
    if (picture.Empty() || picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height)
        throw std::runtime_error("Cannot write PNG " + path + ": empty picture");
    std::vector<uint8_t> bytes(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i) {
        const uint32_t c = picture.pixels[i];
        bytes[3 * i] = static_cast<uint8_t>(c >> 16);
        bytes[3 * i + 1] = static_cast<uint8_t>(c >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(c);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr))
        throw std::runtime_error("Cannot write PNG " + path + ": " + image.message);
}

}  // namespace velmar
