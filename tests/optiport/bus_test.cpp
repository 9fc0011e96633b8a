// Which library serves a descriptor: USB by the name's first three letters in any case, IEEE 1394 by the
// last 1394 list, nothing for a descriptor that cannot be read whole.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/bus.h"
#include "linkwell/linkwell.h"

namespace {

using optiport::Bus;
using optiport::busOf;
using optiport::BusOrder;

CameraDescriptor descriptorNamed(const std::string& name) {
    CameraDescriptor descriptor{};
    std::memcpy(descriptor.szName, name.data(), name.size());
    return descriptor;
}

FirewellDeviceList firewireListOf(std::initializer_list<std::string> names) {
    FirewellDeviceList list{};
    for (const auto& name : names) {
        std::memcpy(list.Devices[list.uCount++], name.data(), name.size());
    }
    return list;
}

struct Case {
    const char* name;
    BusOrder order;
    Bus bus;
};

TEST(BusOf, NamesChooseTheBus) {
    const FirewellDeviceList list = firewireListOf({"IIDC Colour CF-200 #1", "USB camera on 1394"});
    const Case cases[] = {
        {"USB LC130-0", BusOrder::UsbFirst, Bus::Usb},
        {"usb lc130-1", BusOrder::UsbFirst, Bus::Usb},
        {"uSb", BusOrder::UsbFirst, Bus::Usb},
        {"IIDC Colour CF-200 #1", BusOrder::UsbFirst, Bus::Firewire},
        {"IIDC Colour CF-200 #2", BusOrder::UsbFirst, Bus::None},   // not in the last list
        {"IIDC Colour CF-200", BusOrder::UsbFirst, Bus::None},      // only the start of a listed name
        {"IIDC Colour CF-200 #1 ", BusOrder::UsbFirst, Bus::None},  // a listed name and more
        {"", BusOrder::UsbFirst, Bus::None},
        {"US", BusOrder::UsbFirst, Bus::None},
        // A listed 1394 name that begins with "USB": USB for every call, 1394 for camera initialisation.
        {"USB camera on 1394", BusOrder::UsbFirst, Bus::Usb},
        {"USB camera on 1394", BusOrder::FirewireFirst, Bus::Firewire},
        {"USB LC130-0", BusOrder::FirewireFirst, Bus::Usb},
    };
    for (const auto& c : cases) {
        const CameraDescriptor descriptor = descriptorNamed(c.name);
        EXPECT_EQ(busOf(&descriptor, list, c.order), c.bus) << '"' << c.name << '"';
    }
}

TEST(BusOf, AnEmptyListKnowsNo1394Camera) {
    const CameraDescriptor descriptor = descriptorNamed("IIDC Colour CF-200 #1");
    EXPECT_EQ(busOf(&descriptor, FirewellDeviceList{}), Bus::None);
}

TEST(BusOf, ADescriptorThatCannotBeReadWholeNamesNoCamera) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* bytes = static_cast<char*>(map);
    ASSERT_EQ(::mprotect(bytes + page, page, PROT_NONE), 0);
    const FirewellDeviceList list = firewireListOf({"IIDC Colour CF-200 #1"});

    // The name fits in front of the unreadable page, the rest of the descriptor does not.
    char* nearTheEnd = bytes + page - 100;
    std::strcpy(nearTheEnd, "USB LC130-0");
    EXPECT_EQ(busOf(nearTheEnd, list), Bus::None);
    std::strcpy(nearTheEnd, "IIDC Colour CF-200 #1");
    EXPECT_EQ(busOf(nearTheEnd, list, BusOrder::FirewireFirst), Bus::None);
    // The same name with the whole descriptor readable.
    char* whole = bytes + page - sizeof(CameraDescriptor);
    std::strcpy(whole, "USB LC130-0");
    EXPECT_EQ(busOf(whole, list), Bus::Usb);

    EXPECT_EQ(busOf(bytes + page, list), Bus::None);
    EXPECT_EQ(busOf(nullptr, list), Bus::None);
    ::munmap(map, 2 * page);
}

}  // namespace
