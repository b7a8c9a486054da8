// The sharp look: the back buffer's frame drawn once more at a whole multiple
// k of the board, in 24-bit colour, from the same drawing calls. Each source
// is drawn from its twin at k; one without a twin is scaled up from its board
// pixels (bilinear, its colour key becoming transparent so that its edges do
// not take the key's colour), and text is drawn with the same face at k times
// its points. Everything stays in board units: each call's rectangles are
// only multiplied by k.
//
// Only what changed is drawn again: the frame's calls are compared with the
// last frame's, and those that differ mark the areas that are drawn anew.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/DrawCommand.h"
#include "core/Rect.h"
#include "display/SharpImage.h"
#include "display/Surface.h"
#include "platform/Platform.h"

namespace velmar {

class Font;
class TDXDraw;

// The board pixels scaled up k times, bilinear; with keyed, pixels equal to
// key are left out of the mix and become transparent. Exposed for tests.
SharpImage ScaleUpSurface(const uint16_t* pixels, int width, int height, int pitchPixels, int scale, bool keyed,
                          uint16_t key);

class SharpFrame final : public DrawWatcher {
public:
    SharpFrame(TDXDraw& display, TDirectDrawSurface& backBuffer, int scale);
    ~SharpFrame() override;
    SharpFrame(const SharpFrame&) = delete;
    SharpFrame& operator=(const SharpFrame&) = delete;

    int Scale() const { return scale_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PitchPixels() const { return width_; }
    const uint32_t* Pixels() const { return pixels_.data(); }  // 0x00RRGGBB

    // The last frame's picture is the one before it, pixel for pixel.
    bool LastUnchanged() const { return lastUnchanged_; }
    // What the last frame drew again, in frame pixels (empty when nothing).
    const std::vector<TRect>& LastDrawn() const { return lastDrawn_; }

    // With check, every frame drawn only where it changed is drawn in full
    // as well and compared; each that differs counts as a mistake.
    void SetCheck(bool check) { check_ = check; }
    int64_t TakeMistakes() {
        const int64_t m = mistakes_;
        mistakes_ = 0;
        return m;
    }

    // Sources drawn without a twin at this scale since the start, with their
    // board size (for the list of what the art still lacks).
    struct Untwinned {
        const TDirectDrawSurface* source = nullptr;
        int width = 0;
        int height = 0;
    };
    std::vector<Untwinned> UntwinnedSources() const;

    // Bytes written to the frame since the last reset (the benchmarks' yardstick).
    uint64_t DrawnBytes() const { return drawnBytes_; }
    void ResetDrawnBytes() { drawnBytes_ = 0; }

    // --- DrawWatcher ---
    void Ran(const DrawCommand& command) override;
    void ChangedDirectly() override { direct_ = true; }
    void FrameFinished(bool unchanged) override;

private:
    // A call as the sharp frame draws it: what it draws is held here, so a
    // source changed after the call ran does not change it.
    struct Call {
        DrawCommand command;
        SharpImagePtr image;                   // Draw, DrawAlpha: the source at k
        std::shared_ptr<const TextMask> mask;  // Text: the letters at k
        TRect dest;                            // in frame pixels: where the source's rectangle (or the letters) go
        TRect src;                             // in the twin's pixels
        TRect bounds;                          // dest clipped to the frame
        bool opaque = false;                   // paints every pixel of its bounds, whatever lay beneath
        bool full = false;                     // and its bounds are the whole frame
        bool operator==(const Call& other) const {
            return command == other.command && image == other.image && mask == other.mask;
        }
    };

    SharpImagePtr SourceImage(const TDirectDrawSurface& source, uint16_t key);
    std::shared_ptr<const TextMask> TextAt(const DrawCommand& command);
    void DrawCall(const Call& call, const TRect& clip, uint32_t* frame);
    void DrawAll(const std::vector<Call>& calls, size_t from, const TRect& clip, uint32_t* frame);
    std::vector<TRect> Damage() const;
    bool Covered();
    bool Solid(const SharpImagePtr& image, const TRect& src);
    void Forget();

    TDXDraw& display_;
    TDirectDrawSurface& backBuffer_;
    int scale_;
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    std::vector<uint32_t> checkPixels_;

    std::vector<TRect> opaqueNow_;
    std::vector<TRect> opaqueKnown_;  // the opaque calls' bounds Covered last looked at
    bool coveredKnown_ = false;
    std::vector<Call> current_;
    std::vector<Call> last_;
    bool lastKnown_ = false;
    bool direct_ = false;
    bool lastUnchanged_ = false;
    bool check_ = false;
    int64_t mistakes_ = 0;
    uint64_t drawnBytes_ = 0;
    uint64_t frameNumber_ = 0;
    std::vector<TRect> lastDrawn_;

    struct ScaledSource {
        uint64_t stamp = 0;
        uint16_t key = 0;
        SharpImagePtr image;
        uint64_t usedInFrame = 0;
    };
    std::unordered_map<const TDirectDrawSurface*, ScaledSource> scaled_;
    std::map<const TDirectDrawSurface*, Untwinned> untwinned_;

    struct TextKey {
        const Font* font;
        std::string text;
        bool operator<(const TextKey& o) const { return font != o.font ? font < o.font : text < o.text; }
    };
    struct KeptText {
        std::shared_ptr<const TextMask> mask;
        uint64_t usedInFrame = 0;
    };
    std::map<TextKey, KeptText> texts_;
    // Whether a rectangle of a twin is covered in full (a keyed draw of it
    // then paints every pixel), found once per twin and rectangle.
    struct KeptSolid {
        std::weak_ptr<const SharpImage> image;
        bool solid = false;
        uint64_t usedInFrame = 0;
    };
    struct SolidKey {
        const SharpImage* image;
        int left, top, right, bottom;
        auto operator<=>(const SolidKey&) const = default;
    };
    std::map<SolidKey, KeptSolid> solids_;
    std::unordered_map<const Font*, Font*> fonts_;
};

}  // namespace velmar
