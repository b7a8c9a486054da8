// The sprite engine: every screen is a tree of sprites that is advanced,
// cleaned up (deferred removal) and drawn once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Rect.h"

namespace velmar {

class TDirectDrawSurface;
class TDXDraw;
class TPictureCollectionItem;
class TSpriteEngine;

// x - trunc(x / n) * n (the product as a 64-bit integer), plus n when negative.
double FloatMod(double x, int n);
// a mod b, plus b when negative.
int PositiveMod(int a, int b);

class TSprite {
public:
    // Creates the sprite under parent (null only for the engine itself); the
    // parent owns it from then on.
    explicit TSprite(TSprite* parent);
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;
    virtual ~TSprite();

    // --- the virtual operations game sprites override ------------------
    virtual void HandleHit(TSprite* other, bool& stop);
    virtual void Render();
    virtual void Advance(int32_t elapsed);
    virtual TRect GetBounds();
    virtual bool HitTest(TSprite* other);

    // --- tree ------------------------------------------------------------
    void FreeChildren();  // destroys the children, the last created first
    void MarkFree();      // deferred removal: destroyed by the root's FreeMarked
    int CheckHits();
    void MoveAll(int32_t elapsed);
    void DrawAll();
    int ChildCount() const { return children_ ? static_cast<int>(children_->size()) : 0; }
    TSprite* Child(int index) const;  // ESpriteError without children, std::out_of_range outside
    double AbsX() const;
    double AbsY() const;
    void SetZ(int32_t z);

    TSpriteEngine* Root() const { return root_; }
    bool PendingFree() const { return pendingFree_; }
    int32_t Z() const { return z_; }

    bool CanCollide = true;
    bool CanMove = true;
    bool CanDraw = true;
    double X = 0;
    double Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

private:
    void AddChild(TSprite* child);
    void RemoveChild(TSprite* child);
    void InsertIntoDrawList(TSprite* child);
    void VisitForHits(TSprite* subject, TSprite* visited);

    TSpriteEngine* root_ = nullptr;
    TSprite* parent_ = nullptr;
    bool pendingFree_ = false;
    int32_t z_ = 0;
    std::unique_ptr<std::vector<TSprite*>> children_;  // owned sprites, creation order
    std::unique_ptr<std::vector<TSprite*>> drawList_;  // same sprites by Z

    friend class TSpriteEngine;
};

class TImageSprite : public TSprite {
public:
    explicit TImageSprite(TSprite* parent) : TSprite(parent) {}

    void Render() override;
    void Advance(int32_t elapsed) override;
    TRect GetBounds() override;
    bool HitTest(TSprite* other) override;

    int CurrentFrame() const;
    TRect DrawRect();
    // Width and height of the picture's pattern; 0 without a picture.
    int PatternWidth() const;
    int PatternHeight() const;

    int32_t FrameCount = 0;
    bool FrameLoop = false;
    double FramePos = 0;
    double FrameSpeed = 0;
    int32_t FrameStart = 0;
    TPictureCollectionItem* Picture = nullptr;  // not owned
    bool PixelHit = false;
    bool Wrap = false;
};

// Pixel-exact overlap of the patterns two image sprites show now.
bool PixelOverlap(TImageSprite& a, TImageSprite& b);

class TBackgroundSprite : public TSprite {
public:
    explicit TBackgroundSprite(TSprite* parent);
    ~TBackgroundSprite() override;

    void Render() override;
    TRect GetBounds() override;

    // A background takes part in no collision (CanCollide is false): it
    // has no hit test of its own.
    void SetMapSize(int32_t width, int32_t height);
    int32_t MapWidth() const { return mapWidth_; }
    int32_t MapHeight() const { return mapHeight_; }
    // Every cell shows pattern 0; -1 outside the map.
    int32_t CellAt(int x, int y) const;

    TPictureCollectionItem* Picture = nullptr;  // not owned
    bool Wrap = false;

private:
    int32_t mapWidth_ = 0;
    int32_t mapHeight_ = 0;
    std::vector<int32_t> cells_;
};

class TSpriteEngine : public TSprite {
public:
    TSpriteEngine() : TSprite(nullptr) {}
    ~TSpriteEngine() override;

    void SetSurface(TDirectDrawSurface* surface);
    TDirectDrawSurface* Surface() const { return surface_; }
    const TRect& SurfaceRect() const { return surfaceRect_; }
    void Draw();
    void FreeMarked();

    int32_t SpriteCount = 0;
    int32_t HitCount = 0;
    bool HitDone = false;
    TRect HitRect;
    TSprite* HitSubject = nullptr;
    int32_t DrawnCount = 0;
    const std::vector<TSprite*>& PendingList() const { return pendingList_; }

private:
    friend class TSprite;
    TDirectDrawSurface* surface_ = nullptr;
    TRect surfaceRect_;
    std::vector<TSprite*> pendingList_;  // marked sprites, not owned
};

// The component: one engine kept bound to the drawing surface's back buffer.
class TDXSpriteEngine {
public:
    explicit TDXSpriteEngine(TDXDraw* display = nullptr);
    TDXSpriteEngine(const TDXSpriteEngine&) = delete;
    TDXSpriteEngine& operator=(const TDXSpriteEngine&) = delete;
    virtual ~TDXSpriteEngine();

    TDXDraw* DXDraw() const { return dxdraw_; }
    void SetDXDraw(TDXDraw* display);
    TSpriteEngine& Engine() { return *spriteRoot_; }

    void Move(int32_t elapsed);
    void Draw();
    void FreeMarked();

private:
    void DXDrawNotify(int type);

    TDXDraw* dxdraw_ = nullptr;
    std::unique_ptr<TSpriteEngine> spriteRoot_;
};

}  // namespace velmar
