// A starter's claim on a device: one owner at a time, and the device comes back on every way out of the
// starter, an exception included, unless a read thread took it over.
#include <stdexcept>

#include <gtest/gtest.h>

#include "read_parameters.h"

namespace {

using linkwell::ReadParameters;
using linkwell::StreamClaim;

bool signalled(platform::Event& event) {
    return event.wait(0) == platform::WaitResult::Signalled;
}

TEST(StreamClaim, OneOwnerAtATimeAndTheDeviceComesBackAtTheEnd) {
    ReadParameters read;
    read.bStopped = true;
    {
        StreamClaim first(read);
        ASSERT_TRUE(first.held());
        EXPECT_FALSE(read.bStopped);
        StreamClaim second(read);
        EXPECT_FALSE(second.held()) << "the device runs already";
    }
    EXPECT_TRUE(read.bStopped) << "the refused claim ended without releasing, the held one released";
}

TEST(StreamClaim, AnExceptionGivesTheDeviceBackAndSetsTheEvent) {
    ReadParameters read;
    read.bStopped = true;
    platform::Event end = platform::Event::create(platform::EventReset::Manual, false);
    try {
        StreamClaim claim(read);
        claim.setsOnRelease(&end);
        throw std::runtime_error("no memory for the transfer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(read.bStopped);
    EXPECT_TRUE(signalled(end)) << "a stop waiting on the event is let go";
}

TEST(StreamClaim, AHandedOverDeviceStaysWithTheThread) {
    ReadParameters read;
    read.bStopped = true;
    platform::Event end = platform::Event::create(platform::EventReset::Manual, false);
    {
        StreamClaim claim(read);
        claim.setsOnRelease(&end);
        claim.handOver();
    }
    EXPECT_FALSE(read.bStopped);
    EXPECT_FALSE(signalled(end));
}

}  // namespace
