#include "support/sane_devices.h"

#include <dlfcn.h>
#include <opencv2/imgcodecs.hpp>
#include <sane/sane.h>

#include <stdexcept>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/twain/sane_option.h"

SaneDevices::SaneDevices() : folder_(lwFromNativePath(lwEnvironmentValue("SANE_CONFIG_DIR").value())) {}

SaneDevices::~SaneDevices() {
    lwDeleteFile(folder_ + L"dll.conf");
}

// Called by the leak checker of a sanitised build, and by nothing else.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:libsane-test.so\n";
}

void keepSaneTestBackendLoaded() {
    if (! dlopen(SANE_BACKEND_FOLDER "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE))
        throw std::runtime_error("SANE's test backend is not to be had");
}

void SaneDevices::offerFeeder(const std::string& settings) {
    keepSaneTestBackendLoaded();
    lwWriteFile(folder_ + L"dll.conf", "test\n");
    lwWriteFile(folder_ + L"test.conf",
                "number_of_devices 2\ntest-picture \"Solid white\"\nresolution_max 1200.0\n" + settings);
}

// The backend has no settings file. It remembers the picture's name for as long as it is loaded, so it is kept so.
void SaneDevices::offerPicture(const cv::Mat& image, const char* status) {
    lwWriteFile(folder_ + L"dll.conf", "pnm\n");
    const std::string path = lwNativePath(folder_ + L"picture.ppm");
    SANE_Handle device = nullptr;
    const bool offered = cv::imwrite(path, image) && dlopen(SANE_BACKEND_FOLDER "/libsane-pnm.so.1", RTLD_NOW) &&
                         sane_init(nullptr, nullptr) == SANE_STATUS_GOOD &&
                         sane_open("pnm:0", &device) == SANE_STATUS_GOOD &&
                         LwSaneOption(device, "filename").set(path) && LwSaneOption(device, status).set(SANE_TRUE);
    if (! offered)
        throw std::runtime_error("SANE's pnm backend is not to be had");
    sane_close(device);
    sane_exit();
}
