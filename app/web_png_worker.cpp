/*
 * Turns submitted pictures into PNGs on a thread of its own and signals finished results through
 * an eventfd. submit() and want_full() mark work for a slot and wake run(), which takes the work
 * under the mutex, encodes with the mutex released, then queues a result for take(). The jobs, the
 * requests for whole pictures, the results and the two flags are shared under the mutex, while
 * last_ belongs to run() alone. That is why forget() only raises a flag: an encoding may be
 * reading last_ at that moment.
 */
#include "app/web_png_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "app/web_png.h"

namespace web {
namespace {

// Changed rectangles per picture: more cost a PNG each for little gain.
constexpr size_t kMaxParts = 6;

}  // namespace

// The thread starts last, because run() uses the other members and event_fd_ from the outset.
PngWorker::PngWorker(size_t slots) : jobs_(slots), last_(slots), full_(slots, false), broken_(slots, false) {
    event_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

// With stop_ set under the mutex, run() cannot miss it between testing its condition and going to
// sleep. The descriptor is closed after the join, since run() may still write to it. Pictures
// still waiting are dropped.
PngWorker::~PngWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (event_fd_ >= 0) close(event_fd_);
}

void PngWorker::submit(size_t slot, uint64_t frame, const std::vector<uint8_t>& argb, int width, int height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot >= jobs_.size()) return;
        Job& j = jobs_[slot];
        j.pending = true;
        j.frame = frame;
        j.width = width;
        j.height = height;
        j.argb.assign(argb.begin(), argb.end());
    }
    wake_.notify_one();
}

void PngWorker::want_full(size_t slot) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot >= full_.size()) return;
        full_[slot] = true;
    }
    wake_.notify_one();
}

void PngWorker::forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : jobs_) j.pending = false;
    done_.clear();
    forget_ = true;
}

// The counter is read before the results are taken. In the other order, a result queued between
// the two steps would lose its signal and lie unnoticed until a later one; this way the worst case
// is a wake-up with nothing to take.
std::vector<PngWorker::Done> PngWorker::take() {
    if (event_fd_ >= 0) {
        uint64_t n;
        [[maybe_unused]] const ssize_t r = read(event_fd_, &n, sizeof n);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(done_, {});
}

void PngWorker::run() {
    Job job;
    std::unique_lock<std::mutex> lock(mutex_);
    auto due = [&](size_t slot) { return jobs_[slot].pending || (full_[slot] && !last_[slot].argb.empty()); };
    for (;;) {
        wake_.wait(lock, [&] {
            if (stop_ || forget_) return true;
            for (size_t slot = 0; slot < jobs_.size(); ++slot)
                if (due(slot)) return true;
            return false;
        });
        if (stop_) return;
        if (forget_) {
            for (auto& l : last_) l = {};
            broken_.assign(broken_.size(), false);
            forget_ = false;
        }
        for (size_t slot = 0; slot < jobs_.size(); ++slot) {
            if (!due(slot) || stop_ || forget_) continue;
            Last& last = last_[slot];
            const bool fresh = jobs_[slot].pending;
            if (fresh) {
                std::swap(job, jobs_[slot]);
                // The swap brings in the previous job, whose pending flag can still be true.
                jobs_[slot].pending = false;
            }
            // A new size or nothing before: only a whole picture will do.
            const bool full = full_[slot] || !fresh || last.argb.empty() || job.width != last.width ||
                              job.height != last.height;
            // Cleared before the mutex is released, so a want_full() that arrives during the
            // encoding counts for the next one.
            full_[slot] = false;
            // A whole picture of `last` is only a copy of what the pages
            // have if every change to it went out.
            const bool again = !fresh && !broken_[slot];
            lock.unlock();
            Done d{slot, fresh ? job.frame : last.frame, full, again, 0, 0, {}};
            bool tried = true, failed = false;
            if (!fresh) {
                d.width = last.width;
                d.height = last.height;
                d.parts.push_back({0, 0, encode_png_rgb(last.argb.data(), last.width, last.height, last.width * 4)});
            } else {
                d.width = job.width;
                d.height = job.height;
                if (full) {
                    d.parts.push_back({0, 0, encode_png_rgb(job.argb.data(), job.width, job.height, job.width * 4)});
                } else if (job.argb.size() == last.argb.size()) {
                    const size_t stride = static_cast<size_t>(job.width) * 4;
                    for (const Rect& r : changed_rects(job.argb.data(), last.argb.data(), job.width, job.height,
                                                       kMaxParts)) {
                        // Byte offset of the rectangle's first pixel: in a picture 100 wide, x 10
                        // and y 2 give 2 * 400 + 10 * 4 = 840.
                        const size_t at = static_cast<size_t>(r.y) * stride + static_cast<size_t>(r.x) * 4;
                        d.parts.push_back({r.x, r.y,
                                           encode_png_changes(job.argb.data() + at, last.argb.data() + at, r.width,
                                                              r.height, job.width * 4)});
                    }
                }
                tried = !d.parts.empty();  // else the same picture again
                std::swap(last.argb, job.argb);
                last.width = job.width;
                last.height = job.height;
                last.frame = job.frame;
            }
            for (const Part& p : d.parts) failed = failed || p.png.empty();
            lock.lock();
            // forget() ran during the encoding, so this result belongs to a picture that no longer
            // counts.
            if (forget_) continue;
            // An unchanged picture just ends here. A failed one is already in `last`, so setting
            // full_ makes the slot due again, whole, and broken_ keeps that result from being
            // marked `again`.
            if (!tried || failed) {
                // The pages' pictures no longer match `last`.
                if (failed) full_[slot] = broken_[slot] = true;
                continue;
            }
            if (full) broken_[slot] = false;
            done_.push_back(std::move(d));
            if (event_fd_ >= 0) {
                const uint64_t one = 1;
                [[maybe_unused]] const ssize_t r = write(event_fd_, &one, sizeof one);
            }
        }
    }
}

}  // namespace web
