// The settings record, read from "system.ini" beside the program and from the user's "user.ini".
#pragma once

#include <cstdint>
#include <string>

#include "foundation/aliyun_oss.h"
#include "foundation/guarded.h"
#include "paper/discern_params.h"
#include "platform/system.h"

// The part that every service connection holds a copy of. Narrow texts are UTF-8.
struct QvServerConfig {
    std::string serviceUrl;
    std::string platform = "ocr";
    std::string mac;  // empty until the settings are applied, unless "user.ini" fixes it
    AliyunOssOptions oss;
    bool verboseLog = false;
    bool offlineDebug = false;
    int timeout = 10;        // seconds for a whole exchange
    int connectTimeout = 5;  // seconds
};

enum QV_TRANSFER_MODE : int {
    QV_TRANSFER_FILE = 0,
    QV_TRANSFER_NATIVE = 1,  // as is any other value
};

struct QvScannerConfig {
    std::wstring scanFolder;
    bool softwareFold = false;  // the program, not the scanner, joins front and back
    QV_TRANSFER_MODE transferMode = QV_TRANSFER_NATIVE;
    bool paperSizeSet = false;
    int paperSize = 0;             // a TWAIN supported size
    std::uint16_t fileFormat = 4;  // a TWAIN file format: 4 JPEG, 7 PNG, 2 BMP
};

// Folders end with their separator.
struct QvConfig : QvServerConfig {
    QvDiscernParams discern;
    QvScannerConfig scanner;
    bool scanWhileUpload = false;
    std::wstring scanFolder;
    std::wstring paperFolder;
    std::wstring tempFolder;
    bool uploadUnrecognised = false;
    int ocrThreads = 2;
    int uploadThreads = 2;
    std::wstring schoolName;
    std::wstring schoolNameShown;

    void load(const std::wstring& programFolder = qvGetModuleFolder());

    // Both write "user.ini"; the second also stores the storage route.
    bool save() const;
    bool saveWithOss() const;
};

// The working folder that belongs to a scan folder.
std::wstring qvTempFolderOf(const std::wstring& scanFolder);

std::wstring qvUserIniPath();

// The settings in force. Workers take a snapshot with get().
extern LwGuarded<QvConfig> qvConfig;
