// Pictures as they are meant: an embedded colour profile turns the file's
// numbers into sRGB, and a transparent PNG stands on the backdrop colour.
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <string>
#include <vector>

#include "display/PictureLoader.h"
#include "display/Png.h"
#include "support/JpegWriter.h"

namespace velmar {
namespace {

using Bytes = std::vector<uint8_t>;

PictureData Flat(int width, int height, uint32_t rgb) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, rgb);
    return p;
}

// A wide-gamut working space (ProPhoto's primaries, gamma 1.8), as photo
// editors embed it.
Bytes WideGamutProfile() {
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The numbers the wide-gamut file holds for the sRGB colour `rgb`.
uint32_t InWideGamut(uint32_t rgb, const Bytes& profile) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE wide = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, wide, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    const uint8_t in[3] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    uint8_t out[3] = {};
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(wide);
    cmsCloseProfile(srgb);
    return static_cast<uint32_t>(out[0]) << 16 | static_cast<uint32_t>(out[1]) << 8 | out[2];
}

// The profile in APP2 segments after the start-of-image marker, as cameras
// write it.
Bytes WithJpegProfile(Bytes jpeg, const Bytes& profile) {
    static const char kTag[] = "ICC_PROFILE";  // with its closing zero
    const size_t length = 2 + sizeof kTag + 2 + profile.size();
    Bytes segment(4 + sizeof kTag + 2);
    segment[0] = 0xFF, segment[1] = 0xE2;
    segment[2] = static_cast<uint8_t>(length >> 8), segment[3] = static_cast<uint8_t>(length);
    std::memcpy(segment.data() + 4, kTag, sizeof kTag);
    segment[4 + sizeof kTag] = 1;      // this chunk
    segment[4 + sizeof kTag + 1] = 1;  // of one
    segment.insert(segment.end(), profile.begin(), profile.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
}

// The profile in an iCCP chunk after the header chunk.
Bytes WithPngProfile(const Bytes& png, const Bytes& profile) {
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, profile.data(), static_cast<uLong>(profile.size()));
    packed.resize(packedSize);
    Bytes data{'w', 'i', 'd', 'e', 0, 0};
    data.insert(data.end(), packed.begin(), packed.end());
    Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
    PutChunk(out, "iCCP", data);
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }
void ExpectNear(uint32_t got, uint32_t want, int tolerance, const char* what) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(got, shift), Channel(want, shift), tolerance)
            << what << std::hex << ": got " << got << ", want " << want;
}

TEST(PictureColour, EmbeddedProfilesAreTurnedIntoSrgb) {
    const Bytes profile = WideGamutProfile();
    // Pure red, as the wide-gamut file stores it: far from (255, 0, 0) as
    // numbers, so shown unconverted it would be a dull brick red.
    const uint32_t stored = InWideGamut(0xFF0000, profile);
    ASSERT_LT(Channel(stored, 16), 225);
    const PictureData picture = Flat(32, 24, stored);

    const Bytes jpeg = testing::EncodeJpeg(picture, 100);
    const Bytes taggedJpeg = WithJpegProfile(jpeg, profile);
    const Bytes png = EncodePng(picture, {});
    const Bytes taggedPng = WithPngProfile(png, profile);
    ExpectNear(DecodeFittedPicture(taggedJpeg.data(), taggedJpeg.size(), 640, 480).At(16, 12), 0xFF0000, 6,
               "JPEG with its profile");
    ExpectNear(DecodeFittedPicture(taggedPng.data(), taggedPng.size(), 640, 480).At(16, 12), 0xFF0000, 3,
               "PNG with its profile");
    // Without a profile the numbers are shown as they are, exactly.
    EXPECT_EQ(DecodeFittedPicture(png.data(), png.size(), 640, 480).pixels, picture.pixels);
    ExpectNear(DecodeFittedPicture(jpeg.data(), jpeg.size(), 640, 480).At(16, 12), stored, 3, "JPEG");
    // A damaged profile is ignored: the picture still shows.
    Bytes damaged = profile;
    std::memset(damaged.data() + 36, 'x', 4);  // the "acsp" signature
    const Bytes badJpeg = WithJpegProfile(jpeg, damaged);
    ExpectNear(DecodeFittedPicture(badJpeg.data(), badJpeg.size(), 640, 480).At(16, 12), stored, 3,
               "JPEG with a damaged profile");
}

// An RGBA or palette PNG through libpng's simplified writer.
Bytes TransparentPng(const std::vector<uint8_t>& rgba, int width, int height, bool palette) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    Bytes colourMap, indices;
    if (palette) {
        // Three colours: opaque red, magenta fully transparent, half-clear blue.
        colourMap = {255, 0, 0, 255, 255, 0, 255, 0, 0, 0, 255, 128};
        for (size_t i = 0; i < rgba.size(); i += 4)
            indices.push_back(rgba[i + 3] == 255 ? 0 : rgba[i + 3] == 0 ? 1 : 2);
        image.format = PNG_FORMAT_RGBA_COLORMAP;
        image.colormap_entries = 3;
    }
    png_alloc_size_t size = 0;
    const void* pixels = palette ? static_cast<const void*>(indices.data()) : rgba.data();
    const void* map = palette ? colourMap.data() : nullptr;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, map);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, map));
    out.resize(size);
    return out;
}

TEST(PictureColour, TransparentPngsStandOnTheBackdrop) {
    // Left third opaque red, middle magenta fully transparent, right blue
    // half transparent.
    const int w = 30, h = 20;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::vector<uint8_t> px = x < 10   ? std::vector<uint8_t>{255, 0, 0, 255}
                                            : x < 20 ? std::vector<uint8_t>{255, 0, 255, 0}
                                                     : std::vector<uint8_t>{0, 0, 255, 128};
            rgba.insert(rgba.end(), px.begin(), px.end());
        }
    const uint32_t half = ((0x00 * 128 + 0x6D * 127 + 127) / 255) << 16 | ((0x00 * 128 + 0x4F * 127 + 127) / 255) << 8 |
                          ((0xFF * 128 + 0x35 * 127 + 127) / 255);
    for (const bool palette : {false, true}) {
        const Bytes png = TransparentPng(rgba, w, h, palette);
        const PictureData shown = DecodeFittedPicture(png.data(), png.size(), 640, 480);
        ASSERT_EQ(shown.width, w);
        EXPECT_EQ(shown.At(5, 5), 0xFF0000u) << "palette " << palette;
        EXPECT_EQ(shown.At(15, 5), PictureBackdropRgb) << "palette " << palette;
        EXPECT_EQ(shown.At(25, 5), half) << "palette " << palette;
    }
}

}  // namespace
}  // namespace velmar
