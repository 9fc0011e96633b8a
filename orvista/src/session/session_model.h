// A session's frames without widgets: up to 50 slots, each with a copy of the picture, its capture time,
// the time since the session's first frame and the operator's comment; the frame shown; adding a frame
// (at the end, or over the frame shown while interval capture runs), stepping through the frames and
// deleting one. The window copies the pixels of the frame these operations name into its picture.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "session/elapsed_time.h"

namespace orvista {

inline constexpr int kMaxSessionFrames = 50;
inline constexpr int kMaxFrameComment = 49;

struct FrameRecord {
    std::vector<std::uint8_t> pixels;  // empty: the slot holds no frame
    session::ElapsedTime elapsed;
    QDateTime captureTime;
    QString comment;
};

class SessionModel {
public:
    // Whether the session information was confirmed at least once.
    bool isSet() const { return set_; }
    void markSet() { set_ = true; }
    // Drops every frame: no frames, the first slot current.
    void clear();

    // Copies `picture` into slot `frame count` (interval mode: the current slot, and the frames after it
    // go), with the capture time, the comment (cut to 49 characters) and the time since the first frame.
    // The first frame of a session sets its start time. Nothing when the session is full or there is no
    // memory for the copy; otherwise the slot written.
    std::optional<int> addFrame(std::span<const std::uint8_t> picture, const QDateTime& captureTime,
                                const QString& comment, bool intervalMode);

    // One frame back or on; the frame now current when the position moved, else nothing. Its pixels may
    // be empty (a slot without frame): then the picture stays as it was.
    const FrameRecord* previous();
    const FrameRecord* next();

    enum class Deletion {
        Nothing,      // no frame in the current slot
        ShowCurrent,  // the frame now current is to be shown
        Emptied,      // the last frame went: the picture turns black
    };
    Deletion deleteCurrent();

    // The current frame's comment, cut to 49 characters.
    void setCurrentComment(const QString& comment);

    int frameCount() const { return count_; }
    int current() const { return current_; }
    const QTime& startTime() const { return start_; }
    const FrameRecord& frame(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    const FrameRecord& currentFrame() const { return frame(current_); }
    // The filled slots, first to last; their pixels are writable for processing them in place.
    std::span<FrameRecord> frames() { return std::span(slots_).first(static_cast<std::size_t>(count_)); }

private:
    std::array<FrameRecord, kMaxSessionFrames> slots_;
    int count_ = 0;
    int current_ = 0;
    bool set_ = false;
    QTime start_;
};

}  // namespace orvista
