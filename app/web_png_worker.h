// PNG encoding for the live page, off the frame loop: one worker thread and
// a queue of one picture per placement, where a newer picture replaces one
// still waiting, so a slow encoder skips frames instead of falling behind.
// Each picture is encoded as the few rectangles that changed since the one
// encoded before it, or whole when asked, at first and after a resize.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace web {

class PngWorker {
public:
    explicit PngWorker(size_t slots);
    ~PngWorker();
    PngWorker(const PngWorker&) = delete;
    PngWorker& operator=(const PngWorker&) = delete;

    // Hands over placement `slot`'s picture (premultiplied ARGB32, stride
    // width * 4) of frame `frame`. A picture equal to the last one encoded
    // for the slot gives no result.
    void submit(size_t slot, uint64_t frame, const std::vector<uint8_t>& argb, int width, int height);
    // Forgets the pictures last encoded, so the next ones are encoded even if equal.
    void forget();
    // The slot's next encoding is whole: of its next picture, or of the
    // last one if none comes (marked `again`).
    void want_full(size_t slot);

    struct Part {
        int x = 0, y = 0;  // where the PNG goes in the picture
        std::string png;
    };
    struct Done {
        size_t slot = 0;
        uint64_t frame = 0;
        bool full = false;          // one part, the whole picture
        bool again = false;         // whole, of the picture encoded last (asked for; no new picture)
        int width = 0, height = 0;  // the whole picture's size
        std::vector<Part> parts;
    };
    // The encodings finished since the last call, in order: each one but
    // a whole one is laid over the one before it of its slot, its parts
    // in any order (they never disagree where they overlap).
    std::vector<Done> take();
    // Readable while results wait (for poll()); -1 when none could be made.
    int fd() const { return event_fd_; }

private:
    struct Job {
        bool pending = false;
        uint64_t frame = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> argb;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Job> jobs_;
    struct Last {
        int width = 0, height = 0;
        uint64_t frame = 0;
        std::vector<uint8_t> argb;
    };
    std::vector<Last> last_;  // the worker's own: last picture encoded per slot
    std::vector<bool> full_;  // slots whose next encoding is whole
    std::vector<bool> broken_;  // slots whose last change failed to encode: the next whole one is new
    std::vector<Done> done_;
    bool forget_ = false;
    bool stop_ = false;
    int event_fd_ = -1;
    std::thread thread_;
};

}  // namespace web
