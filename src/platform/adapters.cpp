#include "platform/adapters.h"

#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <map>

namespace {

constexpr std::size_t kMinAddressBytes = 4;
constexpr std::size_t kMaxAddressBytes = 8;

// Tunnels report an address of zeros, which every machine would share.
bool identifiesDevice(const std::vector<std::uint8_t>& address) {
    return address.size() >= kMinAddressBytes && address.size() <= kMaxAddressBytes &&
           std::ranges::any_of(address, [](std::uint8_t byte) { return byte != 0; });
}

void addAddress(LwAdapter& adapter, const sockaddr& address) {
    if (address.sa_family == AF_INET || address.sa_family == AF_INET6)
        adapter.hasIpAddress = true;
    if (address.sa_family != AF_PACKET)
        return;
    const auto& link = reinterpret_cast<const sockaddr_ll&>(address);
    adapter.index = link.sll_ifindex;
    if (link.sll_halen <= sizeof link.sll_addr)
        adapter.hardwareAddress.assign(link.sll_addr, link.sll_addr + link.sll_halen);
}

std::vector<LwAdapter> listAdapters() {
    ifaddrs* entries = nullptr;
    if (getifaddrs(&entries) != 0)
        return {};
    std::map<std::string, LwAdapter> byName;
    for (const ifaddrs* entry = entries; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && ! (entry->ifa_flags & IFF_LOOPBACK))
            addAddress(byName[entry->ifa_name], *entry->ifa_addr);
    }
    freeifaddrs(entries);

    std::vector<LwAdapter> adapters;
    adapters.reserve(byName.size());
    for (const auto& [name, adapter] : byName)
        adapters.push_back(adapter);
    return adapters;
}

}  // namespace

std::string lwDeviceIdentifier(std::vector<LwAdapter> adapters) {
    std::erase_if(adapters, [](const LwAdapter& adapter) { return ! identifiesDevice(adapter.hardwareAddress); });
    if (adapters.empty())
        return {};
    const auto rank = [](const LwAdapter& adapter) { return std::pair(! adapter.hasIpAddress, adapter.index); };
    return fmt::format("{:02X}", fmt::join(std::ranges::min_element(adapters, {}, rank)->hardwareAddress, "-"));
}

std::string qvGetMacAddress() {
    return lwDeviceIdentifier(listAdapters());
}
