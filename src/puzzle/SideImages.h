// The images of a build that draw nothing from the random sequence, made on
// a second thread while the calling thread cuts the pieces: the framed
// picture and the preview with their surfaces, then the surface of every
// piece handed over as it is cut. Only pictures are read there; the image
// list, the sprites and the random sequence stay on the calling thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "display/Picture.h"
#include "display/Surface.h"

namespace velmar {

class PuzzleCutter;
class TDXDraw;

// A picture and the surface converted from it, ready for an image item.
struct MadeImage {
    PictureData picture;
    std::unique_ptr<TDirectDrawSurface> surface;
};

class SideImages {
public:
    struct Result {
        MadeImage framed;
        MadeImage preview;
        // In the order the pieces were handed over.
        std::vector<std::unique_ptr<TDirectDrawSurface>> pieces;
    };

    // Starts the thread. The cutter's picture, and every picture handed
    // over, must stay as they are until Finish returns or this is destroyed.
    SideImages(const PuzzleCutter& cutter, TDXDraw* owner);
    SideImages(const SideImages&) = delete;
    SideImages& operator=(const SideImages&) = delete;
    // Waits for the thread; whatever it failed with is dropped.
    ~SideImages();

    // Queues the surface of a piece's picture.
    void AddPiece(const PictureData& picture);
    // Waits for everything queued; rethrows what stopped the thread.
    Result Finish();

private:
    Result Run(const PuzzleCutter& cutter, TDXDraw* owner);
    void Close();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<const PictureData*> pending_;
    bool closed_ = false;
    std::future<Result> done_;
};

}  // namespace velmar
