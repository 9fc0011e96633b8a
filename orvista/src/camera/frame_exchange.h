// Hands live frames from the library's read thread to the view without a torn or freed picture.
//
// The stream converts every frame into a staging buffer that only the read thread touches (the
// library's callback start: the callback runs on the read thread after the frame is complete and the
// next frame is not converted before it returns). The callback copies the frame into the back picture,
// which the view never touches, and then swaps back and front under the lock. The view reads
// the front picture under the same lock (withLatest), so a paint sees one whole frame, and a frame
// arriving meanwhile waits only for the paint's copy, never for a camera. A frame is announced once
// per picture taken: frames that arrive while an announcement is pending replace the picture silently.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "camera_state.h"

namespace orvista {

struct LivePicture {
    PictureFormat format;
    std::vector<std::uint8_t> pixels;  // format.bytes() bytes, rows bottom-up
    std::uint64_t sequence = 0;        // the frame's number since the stream started; 0 = none yet
};

class FrameExchange {
public:
    // The largest frame a stream may deliver (a 1920 × 1080 colour picture with room to spare).
    static constexpr std::size_t kStagingBytes = 19'800'000;

    // `announce` is called on the read thread for a frame that the view has to be told about.
    explicit FrameExchange(std::function<void()> announce);
    // Only once no stream runs any more: the last frame's copy is complete before the pictures go.
    ~FrameExchange();
    FrameExchange(const FrameExchange&) = delete;
    FrameExchange& operator=(const FrameExchange&) = delete;

    // Sizes both pictures for the next stream and clears them; false when the format does not fit the
    // staging buffer. Call only while no stream runs.
    bool prepare(const PictureFormat& format);
    // Where the stream converts its frames; it stays allocated as long as the exchange.
    std::uint8_t* staging() { return staging_.get(); }

    // On the read thread, for each complete frame in the staging buffer.
    void frameArrived();

    // Calls `reader` with the newest whole picture, under the lock, and re-arms the announcement.
    void withLatest(const std::function<void(const LivePicture&)>& reader);

    std::uint64_t framesArrived() const { return arrived_.load(std::memory_order_relaxed); }

private:
    std::function<void()> announce_;
    std::unique_ptr<std::uint8_t[]> staging_;
    std::mutex backLock_;  // held by the read thread while it fills the back picture, and by prepare()
    std::mutex lock_;      // guards front_ and the swap
    LivePicture pictures_[2];
    LivePicture* front_ = &pictures_[0];
    LivePicture* back_ = &pictures_[1];
    std::atomic<bool> announcementPending_{false};
    std::atomic<std::uint64_t> arrived_{0};
};

}  // namespace orvista
