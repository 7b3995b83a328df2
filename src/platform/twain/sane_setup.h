// Turns what TWAIN capabilities ask for into the options of a SANE device, whose names differ between drivers.
#pragma once

#include <sane/sane.h>

#include <string>
#include <vector>

struct LwScanWishes {
    bool color = false;
    int dpi = 0;  // 0: the driver's own
    bool feeder = false;
    bool duplex = false;
    bool deskew = false;
    bool crop = false;
    int paperSize = 0;  // a TWAIN supported size; 0: none
};

// What the device will really do.
struct LwScanSetup {
    double dpi = 0;  // 0: unknown
    bool feeder = false;
    bool duplex = false;
};

LwScanSetup lwSetUpSaneDevice(SANE_Handle handle, const LwScanWishes& wishes);

// Of a driver's names for its paper sources: the two-sided feeder if wished, else a feeder's front; empty without one.
std::string lwChooseFeeder(const std::vector<std::string>& sources, bool duplex);
