// The device identifier: a network adapter's hardware address, written like 00-1A-2B-3C-4D-5E.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LwAdapter {
    int index = 0;
    bool hasIpAddress = false;
    std::vector<std::uint8_t> hardwareAddress;
};

// The lowest-numbered adapter that has an IP address, else the lowest-numbered of all; empty without any.
std::string lwDeviceIdentifier(std::vector<LwAdapter> adapters);

std::string qvGetMacAddress();
