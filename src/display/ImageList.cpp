/*
 * Keeps named pictures ready to draw on the display. TPictureCollection owns its items on the heap
 * and indexes their names in 256 hash chains; items keep the chains current through Rehash and
 * Unhash when renamed or destroyed. Each item converts its picture into one surface on Restore and
 * lists grid cells of that surface as its patterns. Drawing needs Initialize and then Restore;
 * until then Draw does nothing. TDXImageList binds the collection to a TDXDraw and turns the
 * display's notifications into Initialize, Finalize and Restore calls.
 */
#include "display/ImageList.h"

#include <algorithm>
#include <stdexcept>

#include "display/Color565.h"
#include "display/DXDraw.h"
#include "display/DisplayErrors.h"
#include "display/NameHash.h"

namespace velmar {

// --- TPictureCollectionItem --------------------------------------------------

TPictureCollectionItem::TPictureCollectionItem(TPictureCollection& collection) : collection_(collection) {}

TPictureCollectionItem::~TPictureCollectionItem() {
    // Without this the chain would keep a dangling pointer to the destroyed item.
    if (!name_.empty()) collection_.Unhash(this, name_);
}

void TPictureCollectionItem::SetName(const std::string& name) {
    // Rehash must run before name_ changes, because it needs the old name to find the old chain.
    collection_.Rehash(this, name_, name);
    name_ = name;
}

void TPictureCollectionItem::SetTransparentColor(uint32_t color) {
    transparentColor_ = color;
    // The stored colour stays a TColor; only surfaces get the 565 form.
    for (auto& s : surfaces_) s->SetTransparentColor(ColorTo565(color));
}

// A zero or negative pattern size falls back to the picture's size.
int TPictureCollectionItem::Width() const { return patternWidth_ > 0 ? patternWidth_ : picture_.width; }
int TPictureCollectionItem::Height() const { return patternHeight_ > 0 ? patternHeight_ : picture_.height; }
int TPictureCollectionItem::PatternCount() const { return static_cast<int>(patterns_.size()); }

TRect TPictureCollectionItem::PatternRect(int index) const {
    if (index < 0 || index >= PatternCount()) return TRect{};
    return patterns_[static_cast<size_t>(index)].rect;
}

TDirectDrawSurface* TPictureCollectionItem::PatternSurface(int index) const {
    if (index < 0 || index >= PatternCount()) return nullptr;
    return patterns_[static_cast<size_t>(index)].surface;
}

int TPictureCollectionItem::Index() const { return collection_.IndexOf(this); }

void TPictureCollectionItem::Initialize() {
    TDXDraw* display = collection_.DXDraw();
    // Stays uninitialised when the display is missing or not up.
    if (display && display->Initialized()) initialized_ = true;
}

void TPictureCollectionItem::Finalize() {
    // Patterns hold raw pointers into surfaces_, so the two are cleared together.
    patterns_.clear();
    surfaces_.clear();
    initialized_ = false;
}

bool TPictureCollectionItem::SetTwin(SharpImagePtr twin) {
    // A copy is kept because twins_.Set consumes the argument, and the same twin is then given to
    // existing full-size surfaces.
    const SharpImagePtr kept = twin;
    if (!twins_.Set(std::move(twin), picture_.width, picture_.height)) return false;
    for (auto& surface : surfaces_)
        if (surface->Width() == picture_.width && surface->Height() == picture_.height) surface->SetTwin(kept);
    return true;
}

void TPictureCollectionItem::Restore() { Restore(nullptr); }

void TPictureCollectionItem::Restore(std::unique_ptr<TDirectDrawSurface> made) {
    if (picture_.Empty()) return;
    if (!initialized_) Initialize();
    if (!initialized_) return;  // made at the display's next restore
    patterns_.clear();
    surfaces_.clear();
    // One surface holds the whole picture; the patterns are its grid cells.
    // This draws exactly what surfaces cut into blocks would.
    std::unique_ptr<TDirectDrawSurface> surface = std::move(made);
    // A supplied surface is used only if it has the picture's size and the same display; otherwise
    // the picture is converted here.
    if (!surface || surface->Width() != picture_.width || surface->Height() != picture_.height ||
        surface->Owner() != collection_.DXDraw()) {
        surface = std::make_unique<TDirectDrawSurface>(collection_.DXDraw());
        surface->LoadFromPicture(picture_);
    }
    surface->SetSystemMemory(systemMemory_);
    surface->SetTransparentColor(ColorTo565(transparentColor_));
    // Every surface gets the item's twins for scales 2 through MaxRenderScale.
    for (int scale = 2; scale <= MaxRenderScale; ++scale) surface->SetTwin(twins_.Shared(scale));
    TDirectDrawSurface* s = surface.get();
    surfaces_.push_back(std::move(surface));

    // Every pattern points into the single surface just made.
    for (const TRect& rect : PatternGrid()) patterns_.push_back(Pattern{rect, s});
}

std::vector<TRect> TPictureCollectionItem::PatternGrid() const {
    std::vector<TRect> grid;
    if (picture_.Empty()) return grid;
    const int pw = Width(), ph = Height();
    if (pw == picture_.width && ph == picture_.height) {
        grid.push_back(TRect{0, 0, pw, ph});
        return grid;
    }
    // A negative skip that swallows the cell would divide by zero or repeat
    // pixels forever: such an image has no patterns.
    const int64_t sw = static_cast<int64_t>(pw) + skipWidth_;
    const int64_t sh = static_cast<int64_t>(ph) + skipHeight_;
    if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0) return grid;
    // Adding one skip counts a last cell that has no gap after it. For example, width 100, pattern
    // 30 and skip 5 give stride 35 and (105) / 35 = 3 cells, at 0, 35 and 70.
    const int64_t columns = (picture_.width + static_cast<int64_t>(skipWidth_)) / sw;
    const int64_t rows = (picture_.height + static_cast<int64_t>(skipHeight_)) / sh;
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t col = 0; col < columns; ++col) {
            const int left = static_cast<int>(col * sw), top = static_cast<int>(row * sh);
            const TRect rect{left, top, left + pw, top + ph};
            // Cells reaching past the picture cannot be drawn from it.
            if (rect.Right > picture_.width || rect.Bottom > picture_.height) continue;
            grid.push_back(rect);
        }
    }
    return grid;
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int patternIndex) {
    if (!initialized_ || patternIndex < 0 || patternIndex >= PatternCount()) return;
    // Positions past the destination's right or bottom edge are skipped before drawing.
    if (x > dest.Width() || y > dest.Height()) return;
    const Pattern& p = patterns_[static_cast<size_t>(patternIndex)];
    dest.Draw(x, y, *p.surface, p.rect, transparent_);
}

void TPictureCollectionItem::DrawAlpha(TDirectDrawSurface& dest, const TRect& destRect, int patternIndex, int alpha) {
    // Zero or negative alpha draws nothing.
    if (!initialized_ || patternIndex < 0 || patternIndex >= PatternCount() || alpha <= 0) return;
    const Pattern& p = patterns_[static_cast<size_t>(patternIndex)];
    dest.DrawAlpha(destRect, *p.surface, p.rect, transparent_, alpha);
}

// --- TPictureCollection ------------------------------------------------------

TPictureCollection::TPictureCollection(TDXImageList* owner) : owner_(owner) {}

// buckets_ is declared after items_, so it is destroyed first. Clearing here destroys the items
// while their chains still exist for Unhash.
TPictureCollection::~TPictureCollection() { Clear(); }

TPictureCollectionItem& TPictureCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range(FormatText("List index out of bounds (%d)", index));
    return *items_[static_cast<size_t>(index)];
}

TPictureCollectionItem& TPictureCollection::Add() {
    // Items live on the heap, so references and chain pointers stay valid when the vector grows.
    items_.push_back(std::make_unique<TPictureCollectionItem>(*this));
    return *items_.back();
}

void TPictureCollection::Clear() {
    items_.clear();
    for (auto& b : buckets_) b.clear();
}

TPictureCollectionItem* TPictureCollection::FindOrNull(const std::string& name) const {
    const auto& chain = buckets_[static_cast<size_t>(NameHash(name))];
    // Searching from the back finds the most recently named matching item first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (SameName((*it)->Name(), name)) return *it;
    return nullptr;
}

TPictureCollectionItem& TPictureCollection::Find(const std::string& name) const {
    TPictureCollectionItem* item = FindOrNull(name);
    if (!item) throw ECollectionError(FormatText("Image '%s' not found", name.c_str()));
    return *item;
}

int TPictureCollection::IndexOf(const TPictureCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

void TPictureCollection::Unhash(TPictureCollectionItem* item, const std::string& name) {
    auto& chain = buckets_[static_cast<size_t>(NameHash(name))];
    // Removes every copy of the item from that name's chain.
    chain.erase(std::remove(chain.begin(), chain.end(), item), chain.end());
}

void TPictureCollection::Rehash(TPictureCollectionItem* item, const std::string& oldName, const std::string& newName) {
    if (!oldName.empty()) Unhash(item, oldName);
    if (!newName.empty()) buckets_[static_cast<size_t>(NameHash(newName))].push_back(item);
}

TDXDraw* TPictureCollection::DXDraw() const { return owner_ ? owner_->DXDraw() : nullptr; }

void TPictureCollection::Initialize() {
    TDXDraw* display = DXDraw();
    // Items are marked ready only when the display is up; otherwise this throws before changing
    // any item.
    if (!display || !display->Initialized())
        throw ECollectionError(FormatText("%s cannot be initialized", "TPictureCollection"));
    for (auto& item : items_) item->Initialize();
}

void TPictureCollection::Finalize() {
    for (auto& item : items_) item->Finalize();
}

void TPictureCollection::Restore() {
    // Items with an empty picture, or a display that is not up, are left without surfaces.
    for (auto& item : items_) item->Restore();
}

// --- TDXImageList --------------------------------------------------------------

TDXImageList::TDXImageList(TDXDraw* display) : items_(this) { SetDXDraw(display); }

TDXImageList::~TDXImageList() { SetDXDraw(nullptr); }

void TDXImageList::SetDXDraw(TDXDraw* display) {
    // The old display is unregistered and the surfaces made for it are released before the switch.
    if (dxdraw_) {
        dxdraw_->UnRegisterNotifyEvent(this);
        items_.Finalize();
    }
    dxdraw_ = display;
    if (dxdraw_) {
        // The callback captures this; the destructor's SetDXDraw(nullptr) unregisters it.
        dxdraw_->RegisterNotifyEvent(this, [this](TDXDraw&, TDXDrawNotifyType type) { DXDrawNotify(type); });
        // A display that is already up gets surfaces right away; otherwise they wait for its
        // notifications.
        if (dxdraw_->Initialized()) {
            items_.Initialize();
            items_.Restore();
        }
    }
}

void TDXImageList::DXDrawNotify(TDXDrawNotifyType type) {
    switch (type) {
    case dxntDestroying:
        items_.Finalize();
        // Forgetting the display here keeps a later SetDXDraw from unregistering with a destroyed
        // display.
        dxdraw_ = nullptr;
        break;
    case dxntInitializeSurface:
        items_.Initialize();
        break;
    case dxntFinalizeSurface:
        items_.Finalize();
        break;
    case dxntRestore:
        items_.Restore();
        break;
    default:
        break;
    }
}

}  // namespace velmar
