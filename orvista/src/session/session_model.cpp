/*
 * Keeps a session's frames in a fixed array of slots, with count_ the number of filled slots
 * counted from slot 0 and current_ the slot shown. addFrame, previous, next and deleteCurrent move
 * current_ and count_ together, so current_ stays below count_ whenever the session holds frames.
 * Deletion closes the gap by moving later frames down, so the filled slots stay contiguous.
 */
#include "session/session_model.h"

#include <algorithm>
#include <new>

namespace orvista {

void SessionModel::clear() {
    for (FrameRecord& frame : slots_) {
        frame = {};
    }
    count_ = 0;
    current_ = 0;
}

std::optional<int> SessionModel::addFrame(std::span<const std::uint8_t> picture, const QDateTime& captureTime,
                                          const QString& comment, bool intervalMode) {
    if (count_ == kMaxSessionFrames) {
        return std::nullopt;
    }
    if (count_ == 0) {
        // The start is taken again whenever the session has no frames, so after clear() or
        // deleting the last frame the next frame becomes the new start.
        start_ = captureTime.time();
    }
    // Interval capture overwrites the slot shown; otherwise the frame goes after the last one,
    // e.g. with 3 frames it lands in slot 3.
    int slot = intervalMode ? current_ : count_;
    std::vector<std::uint8_t> pixels;
    // The copy is made before any slot is touched, so a failed allocation leaves the session
    // unchanged.
    try {
        pixels.assign(picture.begin(), picture.end());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    FrameRecord& frame = slots_[static_cast<std::size_t>(slot)];
    frame.pixels = std::move(pixels);
    frame.comment = comment.left(kMaxFrameComment);
    frame.elapsed = elapsedBetween(start_, captureTime.time());
    frame.captureTime = captureTime;
    if (intervalMode) {
        // The series goes on over the frame shown; what came after it is no longer part of the session.
        for (int later = current_ + 1; later < count_; ++later) {
            slots_[static_cast<std::size_t>(later)] = {};
        }
        count_ = current_ + 1;
    } else {
        // In normal mode the frame just added always becomes the current one.
        count_ = slot + 1;
        current_ = count_ - 1;
    }
    return slot;
}

const FrameRecord* SessionModel::previous() {
    if (current_ <= 0) {
        return nullptr;
    }
    --current_;
    return &currentFrame();
}

const FrameRecord* SessionModel::next() {
    if (current_ >= count_ - 1) {
        return nullptr;
    }
    ++current_;
    return &currentFrame();
}

SessionModel::Deletion SessionModel::deleteCurrent() {
    if (count_ == 0 || currentFrame().pixels.empty()) {
        return Deletion::Nothing;
    }
    auto first = slots_.begin();
    // Deleting from the middle: with count 5 and current 2, slots 3–4 move to 2–3, slot 4 is
    // cleared, and current stays 2, now showing the frame that was in slot 3.
    if (current_ < count_ - 1) {
        std::move(first + current_ + 1, first + count_, first + current_);
        slots_[static_cast<std::size_t>(count_ - 1)] = {};
        --count_;
        return Deletion::ShowCurrent;
    }
    slots_[static_cast<std::size_t>(current_)] = {};
    // Deleting the last of several frames steps back to the one before it; deleting the only frame
    // leaves current_ at 0 with no frames.
    if (count_ > 1) {
        --current_;
        --count_;
        return Deletion::ShowCurrent;
    }
    count_ = 0;
    return Deletion::Emptied;
}

void SessionModel::setCurrentComment(const QString& comment) {
    slots_[static_cast<std::size_t>(current_)].comment = comment.left(kMaxFrameComment);
}

}  // namespace orvista
