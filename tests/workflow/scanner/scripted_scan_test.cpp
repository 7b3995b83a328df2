// The TWAIN conversation, and what becomes of a source's images when something goes wrong.
#include <opencv2/imgcodecs.hpp>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <deque>
#include <functional>

#include "foundation/format.h"
#include "foundation/twain_session.h"
#include "support/wait_until.h"
#include "workflow/batch_folders.h"
#include "workflow/scanner/scan_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

namespace {

constexpr wchar_t kStitchError[] = L"扫描拼接异常，强烈建议检查已扫描的试卷是否正常！";

// A source that delivers the given files; an empty one is a jam.
struct Script {
    std::deque<std::string> images;
    TW_MESSAGE refused = MSG_NULL;
    bool silent = false;
    std::string capabilities;
    std::vector<TW_MESSAGE> messages;
    std::atomic<bool> enabled = false;
    std::wstring fileName;
    std::function<void()> duringTransfer = [] {};

    TW_RESULT answer(TW_ARGUMENT argument, TW_MESSAGE message, void* data) {
        if (argument != DAT_CAPABILITY && argument != DAT_EVENT)
            messages.push_back(message);
        if (message == refused)
            return TWRC_FAILURE;
        switch (argument) {
            case DAT_CAPABILITY: return note(*static_cast<TW_CAPABILITY*>(data));
            case DAT_USERINTERFACE: return (enabled = message == MSG_ENABLEDS) ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
            case DAT_EVENT:
                static_cast<TW_EVENT*>(data)->TWMessage = images.empty() ? MSG_CLOSEDSOK : MSG_XFERREADY;
                return silent ? TWRC_NOTDSEVENT : TWRC_DSEVENT;
            case DAT_SETUPFILEXFER: fileName = static_cast<TW_SETUPFILEXFER*>(data)->FileName; break;
            case DAT_IMAGEFILEXFER:
                duringTransfer();
                return ! images.front().empty() && lwWriteFile(fileName, images.front()) ? TWRC_XFERDONE : TWRC_FAILURE;
            case DAT_PENDINGXFERS:
                images.pop_front();
                static_cast<TW_PENDINGXFERS*>(data)->Count = images.size();
                break;
            default: break;
        }
        return TWRC_SUCCESS;
    }

    TW_RESULT note(const TW_CAPABILITY& set) {
        capabilities += qvFormatString("%x:%d=%x ", int{set.Cap}, int{set.Container.ItemType}, set.Container.Item);
        return TWRC_FAILURE;
    }
};

Script* script = nullptr;

std::string blackPicture(int width = 16, int height = 16) {
    std::vector<uchar> bytes;
    cv::imencode(".png", cv::Mat3b::zeros(height, width), bytes);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> contentsOf(const std::vector<std::wstring>& paths) {
    std::vector<std::string> contents;
    contents.reserve(paths.size());
    for (const std::wstring& path : paths)
        contents.push_back(lwReadFile(path).value_or(""));
    return contents;
}

// Files can grow only so far, as on a disk that is nearly full: a source's small transfer fits, a sheet does not.
class SizeLimit {
public:
    explicit SizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // as the programs do
        getrlimit(RLIMIT_FSIZE, &usual_);
        const rlimit limit{bytes, usual_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &usual_); }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    rlimit usual_{};
};

class ScriptedScan : protected Script, public ScanFixture {
protected:
    ScriptedScan() {
        script = this;
        lwDsmEntry = [](TW_IDENTITY*, TW_IDENTITY*, TW_GROUP, TW_ARGUMENT argument, TW_MESSAGE message, void* data) {
            return script->answer(argument, message, data);
        };
        config.scanner.transferMode = QV_TRANSFER_FILE;
    }
    ~ScriptedScan() override { lwDsmEntry = nullptr; }
};

}  // namespace

TEST_F(ScriptedScan, SetsTheCapabilitiesInOrderAndClosesAllThatItOpened) {
    const std::string fixed = "101:4=2 1118:7=c8 1119:7=c8 1007:6=1 1151:6=1 1150:6=1 1121:7=5a 1013:6=1 ";
    ASSERT_TRUE(start());
    images = {blackPicture()};
    EXPECT_THAT(scan(), IsEmpty());
    EXPECT_EQ(capabilities, fixed + "8037:1=1 115c:4=1 1:1=ffff 100:4=6 1153:1=5a ");
    EXPECT_THAT(messages,
                ElementsAre(MSG_OPENDSM, MSG_GETDEFAULT, MSG_GETFIRST, MSG_USERSELECT, MSG_OPENDS, MSG_ENABLEDS,
                            MSG_SET, MSG_GET, MSG_ENDXFER, MSG_DISABLEDS, MSG_CLOSEDS, MSG_CLOSEDSM));
    shutDown();

    config.scanner = {.softwareFold = true, .paperSizeSet = true, .paperSize = 11, .fileFormat = TWFF_PNG};
    capabilities.clear();
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(3), IsEmpty());
    EXPECT_EQ(capabilities, "1122:4=b " + fixed + "8037:1=0 115c:4=0 1:1=6 100:4=9 ");
}

TEST_F(ScriptedScan, EachRefusalHasItsMessage) {
    const std::pair<TW_MESSAGE, const wchar_t*> cases[] = {
        {MSG_OPENDSM, L"扫描仪初始化失败，可能系统缺少TWAIN组件"},
        {MSG_OPENDS, L"打开扫描仪设备失败，请检查设备是否被其他程序占用！"},
        {MSG_ENABLEDS, kTransferError},
        {MSG_ENDXFER, kTransferError}};
    ASSERT_TRUE(start());
    for (const auto& [message, text] : cases) {
        refused = message;
        images = {blackPicture(), blackPicture()};
        EXPECT_THAT(scan(), ElementsAre(text));
    }
}

TEST_F(ScriptedScan, AJamInMidRunIsReportedAndKeepsTheSheetsBeforeIt) {
    images = {blackPicture(), blackPicture(), "", blackPicture()};
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(), ElementsAre(kTransferError));
    EXPECT_THAT(messages, testing::Contains(MSG_RESET));
    EXPECT_EQ(window.scanCount, 2U);
    EXPECT_THAT(files(L"*"), SizeIs(2));
}

TEST_F(ScriptedScan, PairsAreJoinedFrontOnTopAndAnOddImageIsKeptAsItCame) {
    config.scanner.softwareFold = true;
    images = {blackPicture(64, 16), blackPicture(32, 48), blackPicture(8, 8)};
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(), ElementsAre(kStitchError));
    EXPECT_THAT(files(L"qv*"), IsEmpty());
    ASSERT_THAT(files(L"*.png"), SizeIs(1)) << "as an image that the operator can add";
    EXPECT_EQ(lwReadFile(files(L"*.png").front()), blackPicture(8, 8));

    ASSERT_THAT(files(L"*.jpg"), SizeIs(1));
    cv::Mat3b expected(96, 64, cv::Vec3b::all(255));
    expected(cv::Rect(0, 16, 64, 16)).setTo(0);
    expected(cv::Rect(16, 48, 32, 48)).setTo(0);
    EXPECT_LT(cv::norm(qvLoadImage(files(L"*.jpg").front()), expected, cv::NORM_INF), 20);
}

TEST_F(ScriptedScan, AnUnusableImageEndsTheRunButNotTheNext) {
    images = {"no picture", blackPicture()};
    // The second image is usually on its way when the first is refused, and so arrives after the stop; when the
    // refusal comes first, the second is never taken from the source. An image that was taken is never lost.
    std::atomic<int> transfers = 0;  // counted on the scanning thread
    duringTransfer = [&] {
        if (transfers++ == 1) {
            EXPECT_TRUE(waitUntil([&] { return ! qvListImages(config.scanFolder).empty(); }));
        }
    };
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(), ElementsAre(kStitchError));
    EXPECT_EQ(window.scanCount, 0U);
    const auto taken = static_cast<std::size_t>(transfers.load());
    EXPECT_TRUE(waitUntil([&] { return qvListImages(config.scanFolder).size() == taken; }));
    EXPECT_THAT(files(L"qv*"), IsEmpty());
    const std::vector<std::string> kept = contentsOf(qvListImages(config.scanFolder));
    if (taken == 2)
        EXPECT_THAT(kept, UnorderedElementsAre("no picture", blackPicture())) << "neither is lost";
    else
        EXPECT_THAT(kept, ElementsAre("no picture")) << "the operator can add it";
    images = {blackPicture()};
    EXPECT_THAT(scan(), IsEmpty());
    EXPECT_EQ(window.scanCount, 1U);
}

TEST_F(ScriptedScan, ASheetThatCannotBeSavedKeepsBothItsImages) {
    config.scanner.softwareFold = true;
    images = {blackPicture(64, 64), blackPicture(64, 64)};
    constexpr rlim_t kFileBytes = 200;  // more than either image takes as a PNG, less than any JPEG of a sheet
    ASSERT_TRUE(start());
    ASSERT_LT(images.front().size(), kFileBytes);
    {
        const SizeLimit nearlyFull(kFileBytes);
        EXPECT_THAT(scan(), ElementsAre(kStitchError));
    }
    EXPECT_EQ(window.scanCount, 0U);
    EXPECT_THAT(files(L"qv*"), IsEmpty());
    EXPECT_THAT(contentsOf(qvListImages(config.scanFolder)), ElementsAre(blackPicture(64, 64), blackPicture(64, 64)));
}

TEST_F(ScriptedScan, TransferFilesThatAKilledRunLeftAreKeptAtTheNextStart) {
    writeImage(config.scanFolder + L"qv240305-080709_123_5.tmp", blackPicture());
    writeImage(config.scanFolder + L"qv240305-080709_123_6.tmp", "");  // made, but nothing arrived
    writeImage(config.scanFolder + L"240305-080709_123_5.png", "another scan");
    ASSERT_TRUE(start());
    EXPECT_THAT(files(L"qv*"), IsEmpty());
    EXPECT_THAT(contentsOf(files(L"*")), UnorderedElementsAre(blackPicture(), "another scan"));
    EXPECT_THAT(qvListImages(config.scanFolder), SizeIs(2));
}

TEST_F(ScriptedScan, ASecondRequestIsDroppedAndClosingEndsASilentSession) {
    silent = true;
    EXPECT_FALSE(qvScanner.requestScan(1));
    ASSERT_TRUE(start());
    ASSERT_TRUE(qvScanner.requestScan(1) && waitUntil([&] { return enabled.load(); }));
    EXPECT_TRUE(qvScanner.requestScan(1));
    shutDown();
    EXPECT_EQ(std::ranges::count(messages, MSG_OPENDSM), 1);
    EXPECT_EQ(messages.back(), MSG_CLOSEDSM);
}

TEST_F(ScriptedScan, ClosingBetweenFrontAndBackStillSavesThatSheet) {
    config.scanner.softwareFold = true;
    images.assign(4, blackPicture());
    std::atomic<bool> transferring = false;
    duringTransfer = [&] {
        transferring = true;
        EXPECT_TRUE(waitUntil([] { return ! qvScanner.requestScan(1); }));
    };
    ASSERT_TRUE(start());
    EXPECT_TRUE(qvScanner.requestScan(kQvScanAll) && waitUntil([&] { return transferring.load(); }));
    shutDown();
    EXPECT_THAT(files(L"*.jpg"), SizeIs(1));
    EXPECT_THAT(files(L"qv*"), IsEmpty());
}

TEST(TwainSession, AOneValueCarriesTheWidthOfItsType) {
    struct Case {
        TW_ITEM_TYPE type;
        int value;
        std::uint32_t sent;
    };
    const Case cases[] = {{TWTY_FIX32, 200, 200},       {TWTY_FIX32, -90, 0xFFA6},
                          {TWTY_INT8, -1, 0xFF},        {TWTY_BOOL, 1, 1},
                          {TWTY_INT32, -2, 0xFFFFFFFE}, {static_cast<TW_ITEM_TYPE>(TWTY_FIX32 + 1), 5, 0}};
    static std::uint32_t sent = 0;
    lwDsmEntry = [](TW_IDENTITY*, TW_IDENTITY*, TW_GROUP, TW_ARGUMENT argument, TW_MESSAGE, void* data) {
        if (argument == DAT_CAPABILITY)
            sent = static_cast<TW_CAPABILITY*>(data)->Container.Item;
        return TWRC_SUCCESS;
    };
    struct Operator : LwTwainParent {
        std::optional<std::size_t> chooseSource(const std::vector<std::wstring>&, std::size_t) override { return {}; }
    } parent;
    struct Session : LwTwain {
        bool transferImage() override { return true; }
    } session;
    ASSERT_TRUE(session.openDsm(parent) && session.openDs({}));
    for (const Case& each : cases) {
        EXPECT_EQ(session.setCapability(ICAP_ROTATION, each.type, each.value), TWRC_SUCCESS);
        EXPECT_EQ(sent, each.sent) << each.type << " " << each.value;
    }
    session.close();
    lwDsmEntry = nullptr;
}
