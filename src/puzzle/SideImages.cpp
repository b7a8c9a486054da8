/*
 * Makes display surfaces on a worker thread started by the constructor. It first builds the
 * cutter's framed picture and preview, then works through a queue of piece pictures filled by
 * AddPiece until Close is called. mutex_ guards pending_ and closed_, and queued_ wakes the worker
 * after each change. Finish closes the queue and takes the result from done_; the destructor
 * closes and waits instead.
 */
#include "puzzle/SideImages.h"

#include "puzzle/PuzzleCutter.h"

namespace velmar {

namespace {

std::unique_ptr<TDirectDrawSurface> MakeSurface(const PictureData& picture, TDXDraw* owner) {
    auto surface = std::make_unique<TDirectDrawSurface>(owner);
    surface->LoadFromPicture(picture);
    return surface;
}

MadeImage MakeImage(Bitmap&& bitmap, TDXDraw* owner) {
    MadeImage made;
    made.picture = bitmap.TakePicture();
    made.surface = MakeSurface(made.picture, owner);
    return made;
}

}  // namespace

SideImages::SideImages(const PuzzleCutter& cutter, TDXDraw* owner) {
    // The thread keeps this object and a reference to cutter, so both must outlive it.
    done_ = std::async(std::launch::async, [this, &cutter, owner] { return Run(cutter, owner); });
}

SideImages::~SideImages() {
    Close();
    // After Finish has taken the result, done_ is no longer valid, so nothing is waited on twice.
    if (done_.valid()) done_.wait();
}

void SideImages::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    queued_.notify_one();
}

void SideImages::AddPiece(const PictureData& picture) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(&picture);
    }
    queued_.notify_one();
}

SideImages::Result SideImages::Finish() {
    Close();
    return done_.get();
}

SideImages::Result SideImages::Run(const PuzzleCutter& cutter, TDXDraw* owner) {
    Result result;
    result.framed = MakeImage(cutter.FramedPicture(), owner);
    result.preview = MakeImage(cutter.Preview(), owner);
    while (true) {
        const PictureData* picture = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [this] { return closed_ || !pending_.empty(); });
            // Once closed, the worker still drains everything queued, and stops only when the
            // queue is empty.
            if (pending_.empty()) break;
            picture = pending_.front();
            pending_.pop_front();
        }
        // The surface is made outside the lock, so AddPiece is not held up while it is built.
        result.pieces.push_back(MakeSurface(*picture, owner));
    }
    return result;
}

}  // namespace velmar
