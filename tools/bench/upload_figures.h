// What timed_upload notes of a run. It leaves the record, as it lies in memory, in a file for bench.
#pragma once

#include <array>

struct UploadFigures {
    struct Moment {
        double seconds = 0;  // since the operator started the upload
        double residentMb = 0;
    };

    std::array<Moment, 4> quarters;  // when each quarter of the sheets had been uploaded
    double seconds = 0;              // until the last page was shown
    double peakMb = 0;
};
