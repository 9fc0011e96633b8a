/*
 * Moves transfers from the driver into buffers and frames into the caller's targets.
 * TransferBuffers chooses where each read lands and moves on through frameDelivered and
 * transferDone. readTransfers reads, drops transfers by size and markers, hands the good ones to
 * the caller's handler, and calls transferDone after it. convertFrame and placeFrame convert one
 * frame of a good transfer, checking the target's room first.
 */
#include "transfers.h"

#include <new>

#include "platform/memory_check.h"
#include "platform/saturation_declaration.h"
#include "platform/trace.h"
#include "stream_requests.h"

namespace linkwell {

namespace {

// The returned count that passes the size check when shortTransferPasses is set.
constexpr std::uint32_t kShortTransfer = 2;

}  // namespace

// With a ring nothing is allocated. Otherwise a failed allocation leaves a null pointer, reported
// by shortage(), and the second buffer is tried only when the first was had.
TransferBuffers::TransferBuffers(DirectBufferRing* ring, std::uint32_t transferBytes, RingStep step)
    : ring_(ring), step_(step) {
    if (ring_ != nullptr) {
        return;
    }
    internal_[0].reset(new (std::nothrow) std::uint8_t[transferBytes]());
    if (internal_[0]) {
        internal_[1].reset(new (std::nothrow) std::uint8_t[transferBytes]());
    }
}

BufferShortage TransferBuffers::shortage() const {
    if (ring_ != nullptr) {
        return BufferShortage::none;
    }
    if (!internal_[0]) {
        return BufferShortage::first;
    }
    return internal_[1] ? BufferShortage::none : BufferShortage::second;
}

std::uint8_t* TransferBuffers::current() const {
    // With a ring the index stays below nBuffers, because advanceRing wraps it.
    return ring_ != nullptr ? ring_->pDirectBuffer[ringIndex_] : internal_[internalIndex_].get();
}

void TransferBuffers::frameDelivered(std::uint8_t* transfer) {
    if (ring_ == nullptr) {
        internalIndex_ ^= 1;
        return;
    }
    ring_->pLastFrame = transfer;
    // perFrame moves the ring at each delivery; perTransfer moves it once at transferDone, however
    // many frames the transfer delivered.
    if (step_ == RingStep::perFrame) {
        advanceRing();
    } else {
        ringAdvancePending_ = true;
    }
}

void TransferBuffers::transferDone() {
    if (ring_ == nullptr) {
        internalIndex_ ^= 1;
    } else if (ringAdvancePending_) {
        advanceRing();
        ringAdvancePending_ = false;
    }
}

void TransferBuffers::advanceRing() {
    // Wraps to 0 after the last buffer: with 3 buffers the index runs 0, 1, 2, 0.
    ringIndex_ = ringIndex_ + 1 == ring_->nBuffers ? 0 : ringIndex_ + 1;
}

TransfersEnd readTransfers(const Device& device, TransferBuffers& buffers, std::uint32_t transferBytes,
                           const TransferChecks& checks, const TransferHandling& handling) {
    for (;;) {
        std::uint8_t* transfer = buffers.current();
        std::uint32_t returned = 0;
        // A failed read ends the loop at once, without a retry.
        if (!readTransfer(device, {transfer, transferBytes}, &returned)) {
            return TransfersEnd::readFailed;
        }
        // The stop request is looked at only after a read returns, so a read that never completes
        // keeps the loop waiting.
        if (checks.stopRequest != nullptr && *checks.stopRequest) {
            return TransfersEnd::stopRequested;
        }
        // With transferBytes 619520, a count of 619520 passes, 2 passes only with
        // shortTransferPasses, and any other count is dropped and the same buffer read into again.
        if (returned != transferBytes && !(checks.shortTransferPasses && returned == kShortTransfer)) {
            platform::trace("%sReceived data's size is not equal for the request \r\n", checks.traceTag);
            if (handling.wrongSize) {
                handling.wrongSize();
            }
            continue;
        }
        // The markers are judged over the whole buffer, not only the returned bytes.
        if (!transferMarked({transfer, transferBytes}, checks.markers)) {
            platform::trace("%sReceived Bad Frame - we don't show it \r\n", checks.traceTag);
            continue;
        }
        // When the handler ends the reading, transferDone is skipped for that final transfer.
        if (!handling.good(transfer)) {
            return TransfersEnd::done;
        }
        buffers.transferDone();
    }
}

bool convertFrame(const FramePlan& plan, const std::uint8_t* frame, const StreamSizes& sizes,
                  const FrameTarget& target, std::uint32_t* component) {
    // Checked before anything is written; writableBytes 0 skips the check.
    if (plan.writableBytes != 0 && !platform::isWritableRange(target.destination, plan.writableBytes)) {
        return false;
    }
    convert::FrameConversion conversion =
        frameConversion(frame, target.destination, target.width, target.height, sizes, target.pixelCode);
    conversion.saturationTable = target.saturationTable;
    conversion.saturationCoefficient = target.saturation;
    // True only when the table's declared saturation equals the coefficient.
    conversion.saturationTableDeclared =
        platform::declaredSaturation(target.saturationTable) == target.saturation;
    *component = conversion.component;
    convert::convert(plan.conversion, conversion);
    return true;
}

FramePlaced placeFrame(const FramePlan& plan, const std::uint8_t* frame, const StreamSizes& sizes,
                       const FrameTarget& target) {
    std::uint32_t component = 0;
    if (!convertFrame(plan, frame, sizes, target, &component)) {
        platform::trace("Not enough memory for frame transfer \r\n");
        return FramePlaced::noRoom;
    }
    // Plans other than quasi-colour give a picture for every converted frame.
    if (!plan.onlyLastPlane) {
        return FramePlaced::picture;
    }
    platform::trace("Put frame part to the buffer, x= %d  \r\n", component);
    // Component 2 completes the picture; components 0 and 1 give planePart.
    return component == kLastPlane ? FramePlaced::picture : FramePlaced::planePart;
}

}  // namespace linkwell
