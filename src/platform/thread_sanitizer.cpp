// What the thread sanitizer reports inside system libraries, whose own synchronisation it cannot see.
// Compiled into every program of such a build, so that it holds however the program is started.

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer's
extern "C" const char* __tsan_default_suppressions() {
    return
        // OpenCV's codecs start GDAL, once, which takes two of its locks in both orders.
        "deadlock:libgdal.so\n"
        // The operations of a matrix expression are singletons that OpenCV makes on first use.
        "race_top:cv::MatExpr::operator cv::Mat\n"
        // The HTTP library of the tests' stand-ins keeps its patterns in statics made on first use, whose guard it
        // reads where the sanitizer cannot see; what its threads then copy and compare looks like a race.
        "called_from_lib:libcpp-httplib.so\n";
}
