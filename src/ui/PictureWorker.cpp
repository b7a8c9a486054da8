/*
 * Builds the queue after the make function and gate it captures, running one thread per core and
 * at least one.
 */
#include "ui/PictureWorker.h"

#include <algorithm>
#include <thread>

namespace velmar {

PictureWorker::PictureWorker(MakeFn make, uint64_t memory)
    : make_(std::move(make)),
      gate_(memory),
      queue_([this](const std::string& path) { return make_(path, gate_); },
             std::max(1u, std::thread::hardware_concurrency())) {}

}  // namespace velmar
