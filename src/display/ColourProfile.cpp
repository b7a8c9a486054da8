/*
 * Converts picture rows that carry an ICC profile into sRGB with a Little CMS transform held by an
 * SrgbConverter. FromIcc checks the profile's size, colour space and device class inside a context
 * made for this picture alone, then builds the transform. The converter owns the transform and,
 * through it, the context, which its destructor deletes after the transform.
 */
#include "display/ColourProfile.h"

#include <lcms2.h>

namespace velmar {

namespace {

// The words' bytes in memory: B, G, R, X on a little-endian machine.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr cmsUInt32Number kWords = TYPE_ARGB_8;
#else
constexpr cmsUInt32Number kWords = TYPE_BGRA_8;
#endif

// Profiles larger than this are not colour profiles of pictures.
constexpr size_t kMaxProfileBytes = size_t{4} << 20;

struct ProfileHandle {
    cmsHPROFILE profile;
    ~ProfileHandle() {
        if (profile) cmsCloseProfile(profile);
    }
};

}  // namespace

std::unique_ptr<SrgbConverter> SrgbConverter::FromIcc(const uint8_t* profile, size_t size, ProfiledPixels pixels) {
    // A null profile, or a size under 132 bytes or over 4 MiB, is refused before any context is
    // made.
    if (profile == nullptr || size < 132 || size > kMaxProfileBytes) return nullptr;
    // Each picture has its own context, so decodes on several threads share
    // nothing, and a damaged profile's complaints go nowhere.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context) return nullptr;
    // Both handles close their profiles when FromIcc returns, on success as well, so the converter
    // keeps only the transform and its context.
    ProfileHandle source{cmsOpenProfileFromMemTHR(context, profile, static_cast<cmsUInt32Number>(size))};
    ProfileHandle srgb{cmsCreate_sRGBProfileTHR(context)};
    // AdobeCmyk rows need a CMYK profile; both word layouts need an RGB one.
    const cmsColorSpaceSignature wanted = pixels == ProfiledPixels::AdobeCmyk ? cmsSigCmykData : cmsSigRgbData;
    if (!source.profile || !srgb.profile || cmsGetColorSpace(source.profile) != wanted ||
        !(cmsGetDeviceClass(source.profile) == cmsSigInputClass ||
          cmsGetDeviceClass(source.profile) == cmsSigDisplayClass ||
          cmsGetDeviceClass(source.profile) == cmsSigOutputClass ||
          cmsGetDeviceClass(source.profile) == cmsSigColorSpaceClass)) {
        cmsDeleteContext(context);
        return nullptr;
    }
    // Inverted CMYK is read with the reversed CMYK layout; the output is always the word layout.
    const cmsUInt32Number in = pixels == ProfiledPixels::AdobeCmyk ? TYPE_CMYK_8_REV : kWords;
    const cmsUInt32Number flags = pixels == ProfiledPixels::WordsAlpha ? cmsFLAGS_COPY_ALPHA : 0;
    cmsHTRANSFORM transform =
        cmsCreateTransformTHR(context, source.profile, in, srgb.profile, kWords, INTENT_PERCEPTUAL, flags);
    if (!transform) {
        cmsDeleteContext(context);
        return nullptr;
    }
    return std::unique_ptr<SrgbConverter>(new SrgbConverter(transform));
}

SrgbConverter::~SrgbConverter() {
    // The context is read from the transform, so it must be fetched before the transform is
    // deleted.
    cmsContext context = cmsGetTransformContextID(static_cast<cmsHTRANSFORM>(transform_));
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
    cmsDeleteContext(context);
}

void SrgbConverter::Convert(const void* in, uint32_t* out, size_t count) const {
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), in, out, static_cast<cmsUInt32Number>(count));
}

}  // namespace velmar
