/*
 * Keeps game objects in an owned tree that is advanced, collision-tested, drawn and deleted
 * through its root engine. Each TSprite keeps its children twice: once in creation order, which
 * MoveAll and hit walks follow, and once sorted by Z, which DrawAll follows. The root engine holds
 * state shared by the whole tree: sprite and draw counts, the current hit subject and its
 * rectangle, and the list of sprites marked for deferred deletion. Image sprites animate frames
 * and can test overlap pixel by pixel, and background sprites tile a cell map. TDXSpriteEngine
 * points the root's surface at a display's back buffer as that display starts and stops.
 */
#include "display/Sprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "display/DXDraw.h"
#include "display/DisplayErrors.h"
#include "display/ImageList.h"
#include "display/Surface.h"

namespace velmar {

// Example: x=7.5, n=3 gives q=2, whole=6, r=1.5; x=-1.5, n=3 gives q=0, r=-1.5, then 1.5. A zero n
// returns 0 rather than dividing.
double FloatMod(double x, int n) {
    if (n == 0) return 0;
    const double q = std::trunc(x / n);
    // The product is formed as a 64-bit integer, as the animation always did.
    const int64_t whole = static_cast<int64_t>(q) * static_cast<int64_t>(n);
    double r = x - static_cast<double>(whole);
    if (r < 0) r += n;
    return r;
}

// C++ % truncates toward zero, so -7 % 3 is -1, which becomes 2 here; b of 0 returns 0.
int PositiveMod(int a, int b) {
    if (b == 0) return 0;
    int r = a % b;
    if (r < 0) r += b;
    return r;
}

// --- TSprite -------------------------------------------------------------------

TSprite::TSprite(TSprite* parent) : parent_(parent) {
    // The engine passes a null parent and keeps a null root. A sprite placed directly under an
    // engine takes that engine as root, and deeper sprites inherit their parent's root.
    if (parent_) {
        auto* engine = dynamic_cast<TSpriteEngine*>(parent_);
        root_ = engine ? engine : parent_->root_;
        parent_->AddChild(this);
        if (root_) ++root_->SpriteCount;
    }
}

TSprite::~TSprite() {
    // Children are freed first, while this sprite's lists still exist, because each child's
    // destructor calls RemoveChild on this sprite.
    FreeChildren();
    if (parent_) {
        if (root_) {
            --root_->SpriteCount;
            auto& pending = root_->pendingList_;
            // A sprite marked for freeing but deleted by its parent first must leave the pending
            // list, or FreeMarked would delete it a second time.
            pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
            if (root_->HitSubject == this) root_->HitSubject = nullptr;
        }
        parent_->RemoveChild(this);
    }
}

void TSprite::HandleHit(TSprite*, bool&) {}
void TSprite::Render() {}
void TSprite::Advance(int32_t) {}

TRect TSprite::GetBounds() {
    const int left = static_cast<int>(std::trunc(AbsX()));
    const int top = static_cast<int>(std::trunc(AbsY()));
    return TRect{left, top, left + Width, top + Height};
}

bool TSprite::HitTest(TSprite*) { return true; }

void TSprite::AddChild(TSprite* child) {
    // The two lists are created together here and dropped together in RemoveChild, so drawList_
    // exists exactly when children_ does.
    if (!children_) {
        children_ = std::make_unique<std::vector<TSprite*>>();
        drawList_ = std::make_unique<std::vector<TSprite*>>();
    }
    children_->push_back(child);
    InsertIntoDrawList(child);
}

void TSprite::RemoveChild(TSprite* child) {
    if (!children_) return;
    children_->erase(std::remove(children_->begin(), children_->end(), child), children_->end());
    drawList_->erase(std::remove(drawList_->begin(), drawList_->end(), child), drawList_->end());
    if (children_->empty()) {
        children_.reset();
        drawList_.reset();
    }
}

// The first position whose sprite has a Z at least the child's: among equal
// Z the newest goes underneath.
void TSprite::InsertIntoDrawList(TSprite* child) {
    auto& list = *drawList_;
    int lo = 0, hi = static_cast<int>(list.size()) - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        // Example: with Zs [1,3,3,5] and a child of Z 3, lo ends at 1, before the existing 3s. The
        // difference is taken in 64 bits so that extreme Z values cannot overflow.
        if (static_cast<int64_t>(list[static_cast<size_t>(mid)]->z_) - child->z_ < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    list.insert(list.begin() + lo, child);
}

// The sprite is taken out and inserted again, so it lands below every sibling that shares its new
// Z.
void TSprite::SetZ(int32_t z) {
    if (z == z_) return;
    z_ = z;
    if (parent_ && parent_->drawList_) {
        auto& list = *parent_->drawList_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_->InsertIntoDrawList(this);
    }
}

// Each delete removes the last child through RemoveChild, which resets children_ once the list is
// empty, so the loop tests the pointer on every turn.
void TSprite::FreeChildren() {
    while (children_ && !children_->empty()) delete children_->back();
}

// A second mark, or a mark on the engine itself, does nothing. The sprite stays in the tree until
// FreeMarked deletes it.
void TSprite::MarkFree() {
    if (!root_ || pendingFree_) return;
    pendingFree_ = true;
    root_->pendingList_.push_back(this);
}

TSprite* TSprite::Child(int index) const {
    // An empty sprite has no list at all, which gives a different exception than an index outside
    // a list that exists.
    if (!children_) throw ESpriteError(FormatText("Index of the list exceeds the range. (%d)", index));
    if (index < 0 || index >= static_cast<int>(children_->size()))
        throw std::out_of_range(FormatText("List index out of bounds (%d)", index));
    return (*children_)[static_cast<size_t>(index)];
}

// Positions are relative: the X values of every ancestor, the engine included, are summed.
double TSprite::AbsX() const { return parent_ ? X + parent_->AbsX() : X; }
double TSprite::AbsY() const { return parent_ ? Y + parent_->AbsY() : Y; }

void TSprite::MoveAll(int32_t elapsed) {
    if (!CanMove) return;
    Advance(elapsed);
    const int n = ChildCount();
    // The count is taken once and the live count is checked on each turn. Children added during
    // the pass are not moved until the next pass, and deletions cannot run past the end.
    for (int i = 0; i < n && i < ChildCount(); ++i) (*children_)[static_cast<size_t>(i)]->MoveAll(elapsed);
}

void TSprite::DrawAll() {
    if (!CanDraw) return;
    // Only sprites whose bounds meet the surface rectangle are rendered. Children are still
    // visited, in Z order and over their parent, even when the parent is off screen.
    if (root_ && RectsOverlap(GetBounds(), root_->SurfaceRect())) {
        Render();
        ++root_->DrawnCount;
    }
    for (size_t i = 0; drawList_ && i < drawList_->size(); ++i) (*drawList_)[i]->DrawAll();
}

int TSprite::CheckHits() {
    // A marked or non-colliding subject finds no hits, and neither does the engine, which has no
    // root.
    if (!root_ || pendingFree_ || !CanCollide) return 0;
    TSpriteEngine& root = *root_;
    root.HitCount = 0;
    root.HitDone = false;
    root.HitRect = GetBounds();
    root.HitSubject = this;
    // HitRect is captured once, so if HandleHit moves the subject, the remaining tests still use
    // its rectangle from the start of the check.
    for (int i = 0; i < root.ChildCount(); ++i) root.VisitForHits(this, root.Child(i));
    return root.HitCount;
}

void TSprite::VisitForHits(TSprite* subject, TSprite* visited) {
    TSpriteEngine& root = *subject->root_;
    // A non-colliding sprite hides its whole subtree from hit tests.
    if (!visited->CanCollide) return;
    // A hit needs the rectangles to meet and both sprites' HitTest to agree.
    if (visited != subject && RectsOverlap(visited->GetBounds(), root.HitRect) && subject->HitTest(visited) &&
        visited->HitTest(subject)) {
        ++root.HitCount;
        subject->HandleHit(visited, root.HitDone);
        // A subject that disables collision or marks itself during HandleHit ends the search, as
        // does setting the stop flag.
        if (!subject->CanCollide || subject->pendingFree_) root.HitDone = true;
    }
    // Once the search is done, this sprite's children are not visited.
    if (root.HitDone) return;
    for (int i = 0; i < visited->ChildCount(); ++i) VisitForHits(subject, visited->Child(i));
}

// --- TImageSprite --------------------------------------------------------------

int TImageSprite::PatternWidth() const { return Picture ? Picture->Width() : 0; }
int TImageSprite::PatternHeight() const { return Picture ? Picture->Height() : 0; }

// Example: FramePos 2.7 and FrameStart 4 give frame 6.
int TImageSprite::CurrentFrame() const { return static_cast<int>(std::trunc(FramePos)) + FrameStart; }

void TImageSprite::Advance(int32_t elapsed) {
    FramePos += FrameSpeed * elapsed;
    if (FrameLoop) {
        // Example: FrameCount 4 and FramePos 4.5 give 0.5.
        FramePos = FrameCount > 0 ? FloatMod(FramePos, FrameCount) : 0;
    } else {
        // A one-shot animation stops on its last frame going forwards and on frame 0 going
        // backwards. Its speed is set to zero, so it must be restarted.
        if (FramePos >= FrameCount) {
            FramePos = FrameCount - 1;
            FrameSpeed = 0;
        }
        if (FramePos < 0) {
            FramePos = 0;
            FrameSpeed = 0;
        }
    }
}

TRect TImageSprite::GetBounds() {
    int x = static_cast<int>(std::trunc(AbsX()));
    int y = static_cast<int>(std::trunc(AbsY()));
    // Wrapped coordinates stay in the range from minus Width to the surface's right edge. Example:
    // right=640 and Width=32 map x=700 to 28, and x=660 to -12, so the sprite shows partly at the
    // left edge.
    if (Wrap && Root()) {
        const int r = Root()->SurfaceRect().Right;
        const int b = Root()->SurfaceRect().Bottom;
        x = PositiveMod(x, r + Width);
        y = PositiveMod(y, b + Height);
        if (x > r) x -= r + Width;
        if (y > b) y -= b + Height;
    }
    return TRect{x, y, x + Width, y + Height};
}

TRect TImageSprite::DrawRect() {
    // The pattern is centred in the sprite's box. Example: Width 40 with a 32-wide pattern shifts
    // the pattern by 4.
    return OffsetRect(GetBounds(), (Width - PatternWidth()) / 2, (Height - PatternHeight()) / 2);
}

void TImageSprite::Render() {
    if (!Picture || !Root() || !Root()->Surface()) return;
    const TRect r = DrawRect();
    Picture->Draw(*Root()->Surface(), r.Left, r.Top, CurrentFrame());
}

bool TImageSprite::HitTest(TSprite* other) {
    auto* image = dynamic_cast<TImageSprite*>(other);
    // Only this sprite's PixelHit is consulted, but VisitForHits calls HitTest both ways, so
    // either sprite can require the pixel test.
    if (image && PixelHit) return PixelOverlap(*this, *image);
    return true;
}

namespace {

// Bytes are assembled into a value that is compared only with a surface's transparent color. For
// 32 bits the fourth byte is ignored, and an unknown depth reads as 0.
uint32_t ReadPixel(const uint8_t* p, int bits) {
    switch (bits) {
    case 8:
        return p[0];
    case 16:
        return static_cast<uint32_t>(p[0] | (p[1] << 8));
    case 24:
        return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    case 32:
        return (static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16));
    default:
        return 0;
    }
}

}  // namespace

bool PixelOverlap(TImageSprite& a, TImageSprite& b) {
    if (!a.Picture || !b.Picture) return false;
    const TRect ra = a.DrawRect(), rb = b.DrawRect();
    const int fa = a.CurrentFrame(), fb = b.CurrentFrame();
    const TRect pa = a.Picture->PatternRect(fa), pb = b.Picture->PatternRect(fb);
    TDirectDrawSurface* sa = a.Picture->PatternSurface(fa);
    TDirectDrawSurface* sb = b.Picture->PatternSurface(fb);
    const int dx = rb.Left - ra.Left, dy = rb.Top - ra.Top;
    // Both patterns are compared where they stand on the screen, wherever
    // they lie in their sheets; measuring B's place against A's place in its
    // sheet would miss every overlap of a pattern off the sheet's corner.
    const bool coarse = RectsOverlap(Bounds(0, 0, pa.Width(), pa.Height()), Bounds(dx, dy, pb.Width(), pb.Height()));
    // Without pattern surfaces, the rectangle test is the answer, and if the rectangles do not
    // meet there is nothing to scan.
    if (!sa || !sb || !coarse) return coarse;

    // The overlapping parts, each in its own surface's coordinates.
    TRect regionA = IntersectRect(
        OffsetRect(Bounds(std::max(dx, 0), std::max(dy, 0), pa.Width(), pa.Height()), pa.Left, pa.Top), pa);
    TRect regionB = IntersectRect(
        OffsetRect(Bounds(std::max(-dx, 0), std::max(-dy, 0), pb.Width(), pb.Height()), pb.Left, pb.Top), pb);
    // Example: 32x32 patterns with dx=10 and dy=-5 give regionA from (10,0), 22x32, and regionB
    // from (0,5), 32x27. Both are then cut to the common 22x27.
    const int w = std::min(regionA.Width(), regionB.Width());
    const int h = std::min(regionA.Height(), regionB.Height());
    if (w <= 0 || h <= 0) return false;
    regionA = IntersectRect(Bounds(regionA.Left, regionA.Top, w, h), pa);
    regionB = IntersectRect(Bounds(regionB.Left, regionB.Top, w, h), pb);

    TSurfaceLockInfo la, lb;
    // If a lock fails, the result is no hit.
    if (!sa->LockForReading(regionA, la)) return false;
    // The surface refuses a second lock while it is locked, so a shared sheet is locked once as a
    // whole and each region is reached by offsetting the pointer.
    if (sb == sa) {
        // One lock of the whole surface serves both regions.
        sa->Unlock();
        if (!sa->LockForReading(la)) return false;
        lb = la;
        const size_t bytes = static_cast<size_t>(la.BitCount / 8);
        la.Bits += static_cast<size_t>(regionA.Top) * la.Pitch + regionA.Left * bytes;
        lb.Bits += static_cast<size_t>(regionB.Top) * lb.Pitch + regionB.Left * bytes;
    } else if (!sb->LockForReading(regionB, lb)) {
        sa->Unlock();
        return false;
    }
    bool hit = false;
    // Patterns of different depth cannot be compared, so they count as touching.
    if (la.BitCount != lb.BitCount) {
        hit = true;
    } else {
        const int bytes = la.BitCount / 8;
        const uint32_t keyA = sa->TransparentColor(), keyB = sb->TransparentColor();
        const int rows = std::min(regionA.Height(), regionB.Height());
        const int cols = std::min(regionA.Width(), regionB.Width());
        // The scan stops at the first pixel where neither pattern holds its transparent color.
        for (int y = 0; y < rows && !hit; ++y) {
            const uint8_t* rowA = la.Bits + static_cast<size_t>(y) * la.Pitch;
            const uint8_t* rowB = lb.Bits + static_cast<size_t>(y) * lb.Pitch;
            for (int x = 0; x < cols; ++x) {
                if (ReadPixel(rowA + x * bytes, la.BitCount) != keyA &&
                    ReadPixel(rowB + x * bytes, lb.BitCount) != keyB) {
                    hit = true;
                    break;
                }
            }
        }
    }
    sa->Unlock();
    // A shared surface was locked once, so it is unlocked once.
    if (sb != sa) sb->Unlock();
    return hit;
}

// --- TBackgroundSprite ---------------------------------------------------------

TBackgroundSprite::TBackgroundSprite(TSprite* parent) : TSprite(parent) { CanCollide = false; }

// The destructor shrinks the map to zero, which releases the cells.
TBackgroundSprite::~TBackgroundSprite() { SetMapSize(0, 0); }

void TBackgroundSprite::SetMapSize(int32_t width, int32_t height) {
    if (width == mapWidth_ && height == mapHeight_) return;
    // A non-positive dimension empties both. Any change of size resets every cell to 0, while an
    // unchanged size keeps the contents.
    if (width <= 0 || height <= 0) width = height = 0;
    mapWidth_ = width;
    mapHeight_ = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    cells_.assign(n, 0);
}

int32_t TBackgroundSprite::CellAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= mapWidth_ || y >= mapHeight_) return -1;
    // Cells are stored row by row: index y*mapWidth_+x.
    return cells_[static_cast<size_t>(y) * mapWidth_ + x];
}

TRect TBackgroundSprite::GetBounds() {
    if (Wrap && Root()) return Root()->SurfaceRect();
    if (!Picture) return TRect{};
    return Bounds(static_cast<int>(std::trunc(AbsX())), static_cast<int>(std::trunc(AbsY())),
                  Picture->Width() * mapWidth_, Picture->Height() * mapHeight_);
}

void TBackgroundSprite::Render() {
    if (!Picture || mapWidth_ <= 0 || mapHeight_ <= 0 || !Root() || !Root()->Surface()) return;
    TDirectDrawSurface& surface = *Root()->Surface();
    const TRect cell0 = Picture->PatternRect(0);
    const int w = cell0.Width(), h = cell0.Height();
    if (w <= 0 || h <= 0) return;
    const int right = Root()->SurfaceRect().Right, bottom = Root()->SurfaceRect().Bottom;
    // Example: right=640 and w=32 give 22 columns; bottom=480 and h=32 give 15 rows.
    const int cols = (right + w) / w + 1;
    const int rows = (bottom + h) / h;
    const int px = static_cast<int>(std::trunc(AbsX())), py = static_cast<int>(std::trunc(AbsY()));
    // Example: px=-40 and w=32 give ox=-8, cx=-1, then sx=1 and cx=0, so map column 1 is drawn at
    // -8, which is its true place.
    const int ox = px % w, oy = py % h;
    int cx = px / w, cy = py / h;
    int sx = 0, sy = 0;
    if (cx < 0) {
        sx = -cx;
        cx = 0;
    }
    if (cy < 0) {
        sy = -cy;
        cy = 0;
    }
    if (Wrap) {
        // A band of tiles beyond every edge is drawn so that partly visible tiles fill the
        // borders. Map indices wrap through PositiveMod.
        for (int y = -1; y <= rows + 1; ++y)
            for (int x = -1; x <= cols; ++x) {
                const int cell = CellAt(PositiveMod(x + sx - cx, mapWidth_), PositiveMod(y + sy - cy, mapHeight_));
                if (cell >= 0) Picture->Draw(surface, x * w + ox, y * h + oy, cell);
            }
    } else {
        const int ex = std::min(cx + mapWidth_ - sx, cols);
        const int ey = std::min(cy + mapHeight_ - sy, rows + 1);
        for (int y = cy; y < ey; ++y)
            for (int x = cx; x < ex; ++x) {
                const int cell = CellAt(x + sx - cx, y + sy - cy);
                if (cell >= 0) Picture->Draw(surface, x * w + ox, y * h + oy, cell);
            }
    }
}

// --- TSpriteEngine -------------------------------------------------------------

TSpriteEngine::~TSpriteEngine() {
    // Each child's destructor removes itself from pendingList_ and lowers SpriteCount, so the list
    // can be cleared safely afterwards.
    FreeChildren();
    pendingList_.clear();
}

void TSpriteEngine::SetSurface(TDirectDrawSurface* surface) {
    surface_ = surface;
    // A null surface leaves the old rectangle and size in place; Render then skips drawing because
    // Surface() is null.
    if (surface) {
        surfaceRect_ = surface->ClientRect();
        Width = surfaceRect_.Width();
        Height = surfaceRect_.Height();
    }
}

void TSpriteEngine::Draw() {
    DrawnCount = 0;
    DrawAll();
}

// Each delete shrinks the list through the sprite's destructor, so taking the last element always
// reaches the next sprite.
void TSpriteEngine::FreeMarked() {
    while (!pendingList_.empty()) delete pendingList_.back();
}

// --- TDXSpriteEngine -----------------------------------------------------------

TDXSpriteEngine::TDXSpriteEngine(TDXDraw* display) : spriteRoot_(std::make_unique<TSpriteEngine>()) {
    // The engine is created first, so that a display which is already up can hand it a surface
    // straight away.
    SetDXDraw(display);
}

TDXSpriteEngine::~TDXSpriteEngine() { SetDXDraw(nullptr); }

void TDXSpriteEngine::SetDXDraw(TDXDraw* display) {
    // The old display is unregistered first, so it can no longer call back into this object.
    if (dxdraw_) dxdraw_->UnRegisterNotifyEvent(this);
    dxdraw_ = display;
    if (dxdraw_) {
        dxdraw_->RegisterNotifyEvent(this, [this](TDXDraw&, TDXDrawNotifyType type) { DXDrawNotify(type); });
        // Bound to a display that is already up: draw on its back buffer now.
        if (dxdraw_->Initialized()) spriteRoot_->SetSurface(dxdraw_->Surface());
    }
}

void TDXSpriteEngine::DXDrawNotify(int type) {
    switch (type) {
    case dxntDestroying:
        // The display is going away: its pointer is dropped without unregistering.
        dxdraw_ = nullptr;
        break;
    case dxntInitialize:
        spriteRoot_->SetSurface(dxdraw_->Surface());
        break;
    case dxntFinalize:
        spriteRoot_->SetSurface(nullptr);
        break;
    default:
        break;
    }
}

// Moving needs no display; only drawing checks that one is initialized.
void TDXSpriteEngine::Move(int32_t elapsed) { spriteRoot_->MoveAll(elapsed); }

void TDXSpriteEngine::Draw() {
    if (dxdraw_ && dxdraw_->Initialized()) spriteRoot_->Draw();
}

void TDXSpriteEngine::FreeMarked() { spriteRoot_->FreeMarked(); }

}  // namespace velmar
