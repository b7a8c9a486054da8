// Named images: `TDXImageList` (bound to the drawing surface) owns a
// `TPictureCollection` of `TPictureCollectionItem`s, each a picture cut into
// patterns and drawn from surfaces in the display's pixel format.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Picture.h"
#include "core/Rect.h"
#include "display/DXDraw.h"
#include "display/Surface.h"

namespace velmar {

class TDXDraw;
class TDXImageList;
class TPictureCollection;

class TPictureCollectionItem {
public:
    explicit TPictureCollectionItem(TPictureCollection& collection);
    TPictureCollectionItem(const TPictureCollectionItem&) = delete;
    TPictureCollectionItem& operator=(const TPictureCollectionItem&) = delete;
    ~TPictureCollectionItem();

    // --- stored properties ------------------------------------------------
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);              // moves the item to the head of its hash chain
    int PatternWidth() const { return patternWidth_; }  // 0 = picture width
    void SetPatternWidth(int value) { patternWidth_ = value; }
    int PatternHeight() const { return patternHeight_; }  // 0 = picture height
    void SetPatternHeight(int value) { patternHeight_ = value; }
    int SkipWidth() const { return skipWidth_; }
    void SetSkipWidth(int value) { skipWidth_ = value; }
    int SkipHeight() const { return skipHeight_; }
    void SetSkipHeight(int value) { skipHeight_ = value; }
    bool SystemMemory() const { return systemMemory_; }
    void SetSystemMemory(bool value) { systemMemory_ = value; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    uint32_t TransparentColor() const { return transparentColor_; }  // TColor, 0x00BBGGRR
    void SetTransparentColor(uint32_t color);                        // also re-keys made surfaces
    const PictureData& Picture() const { return picture_; }
    void SetPicture(const PictureData& picture) { picture_ = picture; }
    void SetPicture(PictureData&& picture) { picture_ = std::move(picture); }

    // The picture drawn at 2, 3 or 4 times the size for the sharp look: kept
    // with the item and handed to every surface made from its picture. A
    // twin whose size is not its scale times the picture's is refused.
    bool SetTwin(SharpImagePtr twin);
    const SharpImage* Twin(int scale) const { return twins_.At(scale); }
    void ClearTwins() { twins_.Clear(); }

    // --- derived ----------------------------------------------------------
    int Width() const;         // the effective pattern width
    int Height() const;        // the effective pattern height
    int PatternCount() const;  // of the made surfaces; 0 before
    // The pattern rectangles the properties and the picture give, row by row.
    std::vector<TRect> PatternGrid() const;
    TRect PatternRect(int index) const;                   // (0,0,0,0) out of range
    TDirectDrawSurface* PatternSurface(int index) const;  // null out of range
    bool Initialized() const { return initialized_; }
    int Index() const;

    // --- life of the surfaces -------------------------------------------
    void Initialize();  // marks the item ready when its list's display is
    void Finalize();    // releases the surfaces
    void Restore();     // makes the surfaces from the picture ("make surfaces")
    // Restore with a surface already converted from this item's picture
    // (a build makes some off the game's thread); one of another size is
    // dropped and the picture converted here instead.
    void Restore(std::unique_ptr<TDirectDrawSurface> made);

    // --- drawing ------------------------------------------------------
    void Draw(TDirectDrawSurface& dest, int x, int y, int patternIndex);
    void DrawAlpha(TDirectDrawSurface& dest, const TRect& destRect, int patternIndex, int alpha);

private:
    struct Pattern {
        TRect rect;
        TDirectDrawSurface* surface = nullptr;
    };

    TPictureCollection& collection_;
    std::string name_;
    int patternWidth_ = 0;
    int patternHeight_ = 0;
    int skipWidth_ = 0;
    int skipHeight_ = 0;
    bool systemMemory_ = false;
    bool transparent_ = true;
    uint32_t transparentColor_ = 0;
    PictureData picture_;
    SharpTwins twins_;

    bool initialized_ = false;
    std::vector<Pattern> patterns_;
    std::vector<std::unique_ptr<TDirectDrawSurface>> surfaces_;
};

class TPictureCollection {
public:
    explicit TPictureCollection(TDXImageList* owner = nullptr);
    TPictureCollection(const TPictureCollection&) = delete;
    TPictureCollection& operator=(const TPictureCollection&) = delete;
    ~TPictureCollection();

    int Count() const { return static_cast<int>(items_.size()); }
    TPictureCollectionItem& Items(int index) const;  // std::out_of_range outside 0..Count-1
    TPictureCollectionItem& operator[](int index) const { return Items(index); }
    TPictureCollectionItem& Add();
    void Clear();
    // "Image '%s' not found" when no item has the name.
    TPictureCollectionItem& Find(const std::string& name) const;
    TPictureCollectionItem* FindOrNull(const std::string& name) const;
    int IndexOf(const TPictureCollectionItem* item) const;

    std::array<uint8_t, 1024> ColorTable{};

    // The archive file ("velmar.dxg"). Loading clears the collection first; on
    // any error it stays cleared. Surfaces are made when the display is up.
    void LoadFromFile(const std::string& path);
    void LoadFromMemory(const std::vector<uint8_t>& bytes);
    void SaveToFile(const std::string& path) const;
    std::vector<uint8_t> SaveToMemory() const;

    // The drawing surface of the owning list, or null.
    TDXDraw* DXDraw() const;
    TDXImageList* Owner() const { return owner_; }

    // "%s cannot be initialized" when the drawing surface is not initialised.
    void Initialize();
    void Finalize();
    void Restore();  // makes the surfaces of every image again

private:
    friend class TPictureCollectionItem;
    void Rehash(TPictureCollectionItem* item, const std::string& oldName, const std::string& newName);
    void Unhash(TPictureCollectionItem* item, const std::string& name);

    TDXImageList* owner_;
    std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
    // Each chain lists its items with the head at the back.
    std::array<std::vector<TPictureCollectionItem*>, 256> buckets_{};
};

class TDXImageList {
public:
    explicit TDXImageList(TDXDraw* display = nullptr);
    TDXImageList(const TDXImageList&) = delete;
    TDXImageList& operator=(const TDXImageList&) = delete;
    ~TDXImageList();

    TDXDraw* DXDraw() const { return dxdraw_; }
    void SetDXDraw(TDXDraw* display);
    TPictureCollection& Items() { return items_; }
    const TPictureCollection& Items() const { return items_; }

private:
    void DXDrawNotify(TDXDrawNotifyType type);

    TDXDraw* dxdraw_ = nullptr;
    TPictureCollection items_;
};

}  // namespace velmar
