#include "app/web_png_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "app/web_png.h"

namespace web {

PngWorker::PngWorker(size_t slots) : jobs_(slots), last_(slots) {
    event_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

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

void PngWorker::forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : jobs_) j.pending = false;
    done_.clear();
    forget_ = true;
}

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
    for (;;) {
        wake_.wait(lock, [&] {
            return stop_ || forget_ || std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.pending; });
        });
        if (stop_) return;
        if (forget_) {
            for (auto& l : last_) l.clear();
            forget_ = false;
        }
        for (size_t slot = 0; slot < jobs_.size(); ++slot) {
            if (!jobs_[slot].pending || stop_ || forget_) continue;
            std::swap(job, jobs_[slot]);
            jobs_[slot].pending = false;
            lock.unlock();
            std::string png;
            if (job.argb != last_[slot]) {
                png = encode_png_rgb(job.argb.data(), job.width, job.height, job.width * 4);
                std::swap(last_[slot], job.argb);
            }
            lock.lock();
            if (png.empty() || forget_) continue;
            auto it = std::find_if(done_.begin(), done_.end(), [&](const Done& d) { return d.slot == slot; });
            if (it == done_.end()) it = done_.insert(done_.end(), Done{slot, 0, {}});
            it->frame = job.frame;
            it->png = std::move(png);
            if (event_fd_ >= 0) {
                const uint64_t one = 1;
                [[maybe_unused]] const ssize_t r = write(event_fd_, &one, sizeof one);
            }
        }
    }
}

}  // namespace web
