#include "support/whole_run.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>
#include <set>

#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/ui_thread.h"
#include "platform/digest.h"
#include "workflow/application.h"
#include "workflow/batch.h"
#include "workflow/batch_folders.h"
#include "workflow/check_papers.h"
#include "workflow/upload.h"

namespace {

constexpr size_t kKeyDigits = 12;

std::string digestOf(const std::string& bytes) {
    return lwHex(lwSha256(bytes)).substr(0, kKeyDigits);
}

// Of a key or URL that ends in "_" + digest + extension.
std::string digestIn(const std::string& key) {
    return key.substr(key.rfind('_') + 1, kKeyDigits);
}

bool liesIn(const std::wstring& path, const std::wstring& subFolder) {
    return lwDirName(path).ends_with(L"/" + subFolder + L"/");
}

}  // namespace

WholeRun::WholeRun() : userSettings_("XDG_CONFIG_HOME", lwNativePath(root / L"settings")) {
    config.serviceUrl = service.url();
    config.oss = bucket.options();
    config.mac = "00-1A-2B-3C-4D-5E";
    config.scanFolder = root / L"scans/";
    config.paperFolder = root / L"papers/";
    config.tempFolder = qvTempFolderOf(config.scanFolder);
    // A busy machine must not look like a failing network.
    config.timeout = config.connectTimeout = config.oss.speedTime = 60;
}

WholeRun::~WholeRun() {
    shutDown();
}

bool WholeRun::start() {
    running_ = true;
    qvStartUp(config);
    qvMainFramePtr = &window;
    qvPostApplicationInitialization();
    qvWorkFlowPool.waitUntilIdle();
    lwRunUiTasks();
    return window.step == QV_WORK_STEP_ADD_PAPERS;
}

void WholeRun::shutDown() {
    if (std::exchange(running_, false))
        qvShutDown();
}

std::vector<QvPaperInfo> WholeRun::writeSheets(const std::wstring& folder, const sheets::Design& design, int count) {
    std::vector<QvPaperInfo> truths;
    for (int number = 1; number <= count; ++number) {
        sheets::Answers answers = sheets::randomAnswers(design, ++pupils_);
        answers.sloppy = false;
        const sheets::Sheet sheet = sheets::make(design, answers);
        writeImage(folder + qvFormatWstring(L"%03d.jpg", number), {sheet.jpeg.begin(), sheet.jpeg.end()});
        truths.push_back(sheet.truth);
    }
    return truths;
}

void WholeRun::writeBlankSheet(const std::wstring& path) {
    // No two are of one size, so they can be told apart.
    const cv::Mat3b page(sheets::kPageHeight + static_cast<int>(++pupils_), sheets::kPageWidth, cv::Vec3b::all(255));
    std::vector<uchar> bytes;
    cv::imencode(lwWstringToUtf8(lwFileExtension(path)), page, bytes);
    writeImage(path, {bytes.begin(), bytes.end()});
}

void WholeRun::writeImage(const std::wstring& path, const std::string& bytes) {
    lwCreateDirectories(path);
    lwAppendToFile(path, bytes);
    written_[digestOf(bytes)] = path;
}

bool WholeRun::check(const std::wstring& folder) {
    qvAddPaperFolder(folder);
    return window.request(qvStartCheck);
}

bool WholeRun::upload(bool retry) {
    const size_t stepsBefore = window.steps.size();
    return window.request([&] { qvPostStartUpload(retry); }) && window.steps.size() > stepsBefore && waitForFinish();
}

bool WholeRun::waitForFinish() {
    return window.runUntilStep(QV_WORK_STEP_UPLOAD_FINISHED);
}

std::vector<std::wstring> WholeRun::imagesIn(const std::wstring& subFolder) const {
    std::vector<std::wstring> images = storedImages();
    std::erase_if(images, [&](const std::wstring& path) { return ! liesIn(path, subFolder); });
    return images;
}

std::vector<std::string> WholeRun::faults() const {
    std::set<std::string> inBucket;
    std::set<std::string> inErrorFolder;
    std::set<std::string> atService;
    for (const std::string& key : bucket.keys())
        (key.starts_with("error/") ? inErrorFolder : inBucket).insert(digestIn(key));
    for (const ReceivedCall& sheet : service.sheets())
        atService.insert(digestIn(sheet.field(sheet.call == Call::Sheet ? "picBase64" : "ossUrl")));

    std::vector<std::string> found;
    const auto expect = [&](bool holds, const char* otherwise, const std::wstring& path) {
        if (! holds)
            found.push_back(otherwise + lwWstringToUtf8(path));
    };
    std::map<std::string, std::wstring> missing = written_;
    for (const std::wstring& path : storedImages()) {
        const std::string digest = digestOf(lwReadFile(path).value_or(""));
        expect(missing.erase(digest) == 1, "damaged or there twice: ", path);
        if (liesIn(path, kUploadedFolderName) && ! config.offlineDebug)
            expect(inBucket.contains(digest) && atService.contains(digest), "not really uploaded: ", path);
        if (liesIn(path, L"异常卷"))
            expect(inErrorFolder.contains(digest), "not in the bucket: ", path);
    }
    for (const auto& [digest, path] : missing)
        expect(false, "lost: ", path);
    return found;
}

std::vector<std::wstring> WholeRun::storedImages() const {
    std::vector<std::wstring> folders{config.scanFolder, config.paperFolder};
    for (const std::wstring& top : {config.scanFolder, config.paperFolder}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(lwNativePath(top))) {
            if (entry.is_directory())
                folders.push_back(lwWithTrailingBackslash(lwFromNativePath(entry.path().native())));
        }
    }
    std::erase(folders, config.tempFolder);
    std::vector<std::wstring> images;
    for (const std::wstring& folder : folders)
        std::ranges::copy(qvListImages(folder), std::back_inserter(images));
    std::ranges::sort(images);
    return images;
}
