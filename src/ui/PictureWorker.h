// Pictures made from files away from the frame loop (the new-game screen's
// thumbnails of large photographs, the copy of a picture given to the game):
// the screen goes on drawing while they are made on the machine's cores, and
// takes each one as it is finished. How many are made at once is held by
// memory, not by the number of cores: each piece of work takes what its
// decode needs from the worker's gate first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/MemoryGate.h"
#include "core/Picture.h"
#include "display/SharpImage.h"
#include "ui/FileWorkQueue.h"

namespace velmar {

// A picture made by the worker, with its sharp twin when one was made.
struct MadePicture {
    PictureData picture;
    SharpImagePtr twin;
    MadePicture() = default;
    MadePicture(PictureData made, SharpImagePtr sharp = nullptr) : picture(std::move(made)), twin(std::move(sharp)) {}
};

class PictureWorker {
public:
    // Makes the picture of one file. It runs on the worker's threads, so it
    // may use nothing but its own captures and the gate, from which it takes
    // the memory of its decode before it decodes; a picture it cannot make
    // comes back empty when it throws.
    using MakeFn = std::function<MadePicture(const std::string& path, MemoryGate& gate)>;

    // Decodes held together within `memory` bytes (a larger one alone).
    static constexpr uint64_t DefaultMemory = uint64_t{64} << 20;
    explicit PictureWorker(MakeFn make, uint64_t memory = DefaultMemory);
    // Waits for the pictures being made; those still queued are dropped.
    ~PictureWorker() = default;
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Queues the files; made at once on this thread when no thread can be
    // started.
    void Add(const std::vector<std::string>& paths) { queue_.Add(paths); }
    // Drops these files from the queue; those being made are finished.
    void Drop(const std::vector<std::string>& paths) { queue_.Drop(paths); }
    // The pictures finished since the last call, with their files' paths.
    std::vector<std::pair<std::string, MadePicture>> TakeFinished() { return queue_.TakeFinished(); }
    // Some file is queued or being made.
    bool Busy() const { return queue_.Busy(); }
    // The most memory its pieces of work held at once.
    uint64_t PeakMemory() const { return gate_.Peak(); }
    // The gate its decodes take their memory from: a decode on another
    // thread that takes from it too never runs beside a large one.
    MemoryGate& Gate() { return gate_; }

private:
    MakeFn make_;
    MemoryGate gate_;
    FileWorkQueue<MadePicture> queue_;  // last: its threads stop before the gate goes
};

// Files copied away from the frame loop, one at a time (a picture given to
// the game, copied into the player's pictures): the copy of a photograph
// read from a slow disk must not stop the screen. The copy function says
// where the copy is; one that throws gives an empty path. Add(source) queues
// a file, TakeFinished() gives back (source, copy) pairs.
class CopyWorker : public FileWorkQueue<std::string> {
public:
    using CopyFn = std::function<std::string(const std::string& source)>;
    explicit CopyWorker(CopyFn copy) : FileWorkQueue(std::move(copy), 1) {}
};

}  // namespace velmar
