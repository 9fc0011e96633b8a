// Keeps the histogram window up with live video without holding up the view: the picture the view has
// just drawn is copied and counted on a thread of the feed's own, and the histogram comes back to the
// GUI thread when it is ready. While one picture is being counted, newer pictures are not queued up: the
// feed asks for the then current picture once the count in flight is in, so the window always ends on
// the picture last shown and never falls behind the stream.
//
// The copy and the histogram pass between the threads under the feed's lock; the signal that a count is
// in carries nothing.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "histogram.h"
#include "picture.h"

namespace orvista {

// A histogram with the bit count of the picture it was counted from (none for a picture of a bit
// count that has none).
struct PictureHistogram {
    int bits = 0;
    std::optional<Histogram> histogram;
};

class HistogramFeed : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(const PictureHistogram&)>;

    // `receiver` gets every histogram, on the thread that makes the feed; `wantsPicture` is called there
    // when a picture offered during a count was left out, to have the current picture offered again.
    HistogramFeed(Receiver receiver, std::function<void()> wantsPicture);
    // Waits for the count in flight.
    ~HistogramFeed() override;

    // Counts the wanted channels of the picture, unless a count is in flight (then the picture is asked
    // for again when it is in).
    void offer(const Picture& picture, ChannelSet wanted);
    // A picture was offered and its histogram has not been delivered yet.
    bool counting() const { return counting_; }

signals:
    void countReady();

private:
    void countPictures();
    void deliver();

    Receiver receiver_;
    std::function<void()> wantsPicture_;
    bool counting_ = false;  // only on the owner's thread
    bool leftOut_ = false;

    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool pictureWaiting_ = false;
    std::vector<std::uint8_t> pixels_;
    int bits_ = 0;
    ChannelSet wanted_;
    PictureHistogram result_;
    std::thread counter_;
};

}  // namespace orvista
