/*
 * Counts histograms on a worker thread. offer copies the picture's pixels under the lock and wakes
 * the worker, which counts them and emits countReady. deliver runs on the owner's thread and
 * passes the result to the receiver. Only one count runs at a time. An offer that arrives
 * meanwhile is dropped, and deliver then asks for a fresh picture through wantsPicture.
 */
#include "histogram_feed.h"

namespace orvista {

HistogramFeed::HistogramFeed(Receiver receiver, std::function<void()> wantsPicture)
    : receiver_(std::move(receiver)), wantsPicture_(std::move(wantsPicture)) {
    // Queued, so deliver runs in the owner's thread rather than in the worker that emits.
    connect(this, &HistogramFeed::countReady, this, &HistogramFeed::deliver, Qt::QueuedConnection);
    counter_ = std::thread([this] { countPictures(); });
}

HistogramFeed::~HistogramFeed() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    counter_.join();
}

void HistogramFeed::offer(const Picture& picture, ChannelSet wanted) {
    // counting_ and leftOut_ are used only on the owner's thread, in offer and deliver, so they
    // need no lock.
    if (counting_) {
        leftOut_ = true;
        return;
    }
    counting_ = true;
    {
        std::lock_guard guard(lock_);
        pixels_.assign(picture.pixels(), picture.pixels() + picture.pixelBytes());
        bits_ = picture.bits();
        wanted_ = wanted;
        pictureWaiting_ = true;
    }
    wake_.notify_one();
}

void HistogramFeed::countPictures() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || pictureWaiting_; });
        if (stopping_) {
            return;
        }
        pictureWaiting_ = false;
        // The owner's thread touches the picture only after the count is delivered.
        result_ = {bits_, computeHistogram(pixels_, bits_, wanted_)};
        emit countReady();
    }
}

void HistogramFeed::deliver() {
    PictureHistogram result;
    {
        std::lock_guard guard(lock_);
        result = std::move(result_);
    }
    counting_ = false;
    receiver_(result);
    if (std::exchange(leftOut_, false) && wantsPicture_) {
        wantsPicture_();
    }
}

}  // namespace orvista
