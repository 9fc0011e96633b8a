// The reading of a stream's transfers, shared by the read thread and both captures: where each transfer
// lands (the caller's ring or two internal buffers), the loop that reads transfers and drops those of
// the wrong size or with wrong markers, and the conversion of one frame of a good transfer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "device_table.h"
#include "linkwell/streaming.h"
#include "stream_plan.h"

namespace linkwell {

// How the caller's ring moves on: once per transfer that delivered a frame (live video), or at every
// delivered frame (the extended capture).
enum class RingStep { perTransfer, perFrame };

// Which internal buffer could not be had.
enum class BufferShortage { none, first, second };

// Where transfers are read to: the caller's ring of buffers (already checked to have room for a
// transfer in each), or, without a ring, two zero-filled internal buffers used in turn.
class TransferBuffers {
public:
    TransferBuffers(DirectBufferRing* ring, std::uint32_t transferBytes,
                    RingStep step = RingStep::perTransfer);

    BufferShortage shortage() const;

    // The buffer the next transfer is read into.
    std::uint8_t* current() const;

    // A frame of `transfer` was delivered: the ring names the buffer holding it and moves on (now or at
    // the transfer's end, as its step says), or the internal buffers swap.
    void frameDelivered(std::uint8_t* transfer);

    // The end of a good transfer: the ring moves on if a frame of it was delivered, or the internal
    // buffers swap.
    void transferDone();

private:
    void advanceRing();

    DirectBufferRing* ring_;
    RingStep step_;
    std::unique_ptr<std::uint8_t[]> internal_[2];
    int internalIndex_ = 0;
    std::uint32_t ringIndex_ = 0;
    bool ringAdvancePending_ = false;
};

// What the transfer loop checks besides the size and the markers.
struct TransferChecks {
    Markers markers;
    // A 2-byte transfer passes the size check (the live stream's rule; its markers are then judged by
    // the bytes the buffer already holds).
    bool shortTransferPasses = false;
    // Looked at after every read that succeeded, before its data; null: never.
    const std::atomic<bool>* stopRequest = nullptr;
    // Put before the texts traced for dropped transfers.
    const char* traceTag = "";
};

// What the transfer loop does with the transfers it reads.
struct TransferHandling {
    // A good transfer: false ends the reading. The buffers' transferDone follows a true.
    std::function<bool(std::uint8_t* transfer)> good;
    // A transfer of the wrong size, dropped (may be empty).
    std::function<void()> wrongSize = {};
};

enum class TransfersEnd { readFailed, stopRequested, done };

// Reads transfers of `transferBytes` into the buffers' current one until a read fails, the stop request
// is seen or the handling ends the reading. Transfers of the wrong size or with wrong markers are
// dropped and the loop reads on.
TransfersEnd readTransfers(const Device& device, TransferBuffers& buffers, std::uint32_t transferBytes,
                           const TransferChecks& checks, const TransferHandling& handling);

// Frame k of a transfer.
inline std::uint8_t* frameOf(std::uint8_t* transfer, std::uint32_t k, const StreamSizes& sizes) {
    return transfer + std::size_t{k} * sizes.stride;
}

// Converts one raw frame into `destination` as the plan says, after checking that the destination has
// room for it. False, with nothing written, when it has none. *component receives the frame's colour
// component (quasi-colour frames).
struct FrameTarget {
    std::uint8_t* destination;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t pixelCode;
    const std::uint8_t* saturationTable;
    std::uint32_t saturation;
};
bool convertFrame(const FramePlan& plan, const std::uint8_t* frame, const StreamSizes& sizes,
                  const FrameTarget& target, std::uint32_t* component);

// What a converted frame made of its target.
enum class FramePlaced {
    noRoom,     // the destination had no room: nothing written
    planePart,  // a quasi-colour plane before the last: the picture is not complete yet
    picture,    // a complete picture
};

// convertFrame, tracing a destination without room and a quasi-colour plane's component.
FramePlaced placeFrame(const FramePlan& plan, const std::uint8_t* frame, const StreamSizes& sizes,
                       const FrameTarget& target);

}  // namespace linkwell
