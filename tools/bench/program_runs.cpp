#include "bench/program_runs.h"

#include <cstring>
#include <ctime>
#include <list>

#include "foundation/format.h"
#include "foundation/text.h"
#include "foundation/timer.h"
#include "platform/files.h"
#include "settings/config.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/stand_in_bucket.h"
#include "support/stand_in_service.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

constexpr std::chrono::seconds kUploadLimit(900);
constexpr std::chrono::seconds kSettlingTime(1);
constexpr std::chrono::seconds kIdleTime(5);

// Keeps a run away from the user's files, display and service, and from a karvo that is running already.
class Sandbox {
public:
    Sandbox() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            set(name, lwNativePath(home.path()));
        set("QT_QPA_PLATFORM", "offscreen");
        set("QT_LOGGING_RULES", "default.warning=false");  // that platform lists what it cannot do
    }

    void set(const std::string& name, const std::string& value) { variables_.emplace_back(name, value); }

    const TempFolder home;

private:
    std::list<ScopedEnv> variables_;
};

std::string programPath(const std::wstring& name) {
    return lwNativePath(qvGetModuleFolder() + name);
}

// Links take no room, and the program has to copy them like any other file.
void fillFolder(const std::filesystem::path& folder, const std::vector<std::wstring>& files) {
    std::filesystem::create_directories(folder);
    for (int number = 0; const std::wstring& file : files)
        std::filesystem::create_hard_link(lwNativePath(file), folder / qvFormatString("%05d.jpg", ++number));
}

double processorSeconds(const ChildProcess& process) {
    clockid_t clock = 0;
    timespec time{};
    if (clock_getcpuclockid(process.id(), &clock) != 0 || clock_gettime(clock, &time) != 0)
        throw std::runtime_error("the program's processor time cannot be read");
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

UploadFigures measureUpload(const Batch& batch, const std::wstring& examCode, size_t sheetCount) {
    Sandbox sandbox;
    StandInService service;
    const StandInBucket bucket;
    service.addExam({.examCode = examCode, .markingMode = batch.reader().mode});
    sandbox.set("KARVO_SERVICE_URL", service.url());
    for (const auto& [name, value] : bucket.environment())
        sandbox.set(name, value);
    const std::string input = lwNativePath(sandbox.home / L"input/");
    const std::wstring resultFile = sandbox.home / L"figures";
    fillFolder(input, batch.repeated(sheetCount));

    ChildProcess program({programPath(L"timed_upload"), input, lwNativePath(resultFile)});
    const bool ended = waitUntil([&] { return program.hasEnded(); }, kUploadLimit);
    const std::string record = lwReadFile(resultFile).value_or("");
    UploadFigures figures;
    if (! ended || record.size() != sizeof figures || service.sheets().size() != sheetCount)
        throw std::runtime_error(qvFormatString("the upload failed after %d sheets", service.sheets().size()));
    std::memcpy(&figures, record.data(), sizeof figures);
    return figures;
}

StartFigures measureStart() {
    Sandbox sandbox;
    sandbox.set("KARVO_SERVICE_URL", "");
    StartFigures figures;
    const LwTimer timer = LwTimer::started();
    ChildProcess karvo({programPath(L"karvo")});
    // Saving the settings is the last thing that start-up does.
    const std::wstring settings = qvUserIniPath();
    if (! waitUntil([&] { return karvo.hasEnded() || lwPathExists(settings); }) || karvo.hasEnded())
        throw std::runtime_error("karvo did not start");
    figures.seconds = timer.elapsed();

    std::this_thread::sleep_for(kSettlingTime);
    const double before = processorSeconds(karvo);
    std::this_thread::sleep_for(kIdleTime);
    figures.idleShare = (processorSeconds(karvo) - before) / kIdleTime.count();
    return figures;
}
