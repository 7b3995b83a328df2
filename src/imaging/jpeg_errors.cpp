#include "imaging/jpeg_errors.h"

namespace {

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<LwcvJpegErrors*>(info->err)->back, 1);
}

void keepQuiet(j_common_ptr /*info*/) {}

}  // namespace

jpeg_error_mgr* lwcvJpegErrorsOf(LwcvJpegErrors& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = jumpBack;
    manager->output_message = keepQuiet;
    return manager;
}
