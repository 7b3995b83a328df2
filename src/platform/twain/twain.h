// As much of the TWAIN protocol as the scanner speaks. The numbers are the standard's; the records hold what our
// own manager needs and are not laid out for a foreign one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum TW_GROUP : std::uint32_t { DG_CONTROL = 1, DG_IMAGE = 2 };

// What the data pointer of a call points to.
enum TW_ARGUMENT : std::uint16_t {
    DAT_CAPABILITY = 0x0001,       // TW_CAPABILITY
    DAT_EVENT = 0x0002,            // TW_EVENT
    DAT_IDENTITY = 0x0003,         // TW_IDENTITY
    DAT_PARENT = 0x0004,           // LwTwainParent
    DAT_PENDINGXFERS = 0x0005,     // TW_PENDINGXFERS
    DAT_SETUPFILEXFER = 0x0007,    // TW_SETUPFILEXFER
    DAT_USERINTERFACE = 0x0009,    // TW_USERINTERFACE
    DAT_IMAGENATIVEXFER = 0x0104,  // LwPackedBitmap
    DAT_IMAGEFILEXFER = 0x0105,    // nothing
};

enum TW_MESSAGE : std::uint16_t {
    MSG_NULL = 0x0000,
    MSG_GET = 0x0001,
    MSG_GETDEFAULT = 0x0003,
    MSG_GETFIRST = 0x0004,
    MSG_SET = 0x0006,
    MSG_RESET = 0x0007,
    MSG_XFERREADY = 0x0101,
    MSG_CLOSEDSREQ = 0x0102,
    MSG_CLOSEDSOK = 0x0103,
    MSG_OPENDSM = 0x0301,
    MSG_CLOSEDSM = 0x0302,
    MSG_OPENDS = 0x0401,
    MSG_CLOSEDS = 0x0402,
    MSG_USERSELECT = 0x0403,
    MSG_DISABLEDS = 0x0501,
    MSG_ENABLEDS = 0x0502,
    MSG_PROCESSEVENT = 0x0601,
    MSG_ENDXFER = 0x0701,
};

enum TW_RESULT : std::uint16_t {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    TWRC_XFERDONE = 6,
};

enum TW_CAP : std::uint16_t {
    CAP_XFERCOUNT = 0x0001,
    ICAP_COMPRESSION = 0x0100,
    ICAP_PIXELTYPE = 0x0101,
    CAP_AUTOFEED = 0x1007,
    CAP_DUPLEXENABLED = 0x1013,
    ICAP_XRESOLUTION = 0x1118,
    ICAP_YRESOLUTION = 0x1119,
    ICAP_ROTATION = 0x1121,
    ICAP_SUPPORTEDSIZES = 0x1122,
    ICAP_AUTOMATICBORDERDETECTION = 0x1150,
    ICAP_AUTOMATICDESKEW = 0x1151,
    ICAP_JPEGQUALITY = 0x1153,
    ICAP_IMAGEMERGE = 0x115C,
    CAP_CUSTOMBASE = 0x8000,
};

enum TW_ITEM_TYPE : std::uint16_t {
    TWTY_INT8,
    TWTY_INT16,
    TWTY_INT32,
    TWTY_UINT8,
    TWTY_UINT16,
    TWTY_UINT32,
    TWTY_BOOL,
    TWTY_FIX32,  // the whole part in the low 16 bits, the fraction in the high
};

enum TW_CONTAINER : std::uint16_t { TWON_ONEVALUE = 5 };
enum TW_PIXEL_TYPE : std::uint16_t { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };
enum TW_IMAGE_MERGE : std::uint16_t { TWIM_NONE = 0, TWIM_FRONTONTOP = 1 };
enum TW_COMPRESSION : std::uint16_t { TWCP_NONE = 0, TWCP_JPEG = 6, TWCP_PNG = 9 };
enum TW_FILE_FORMAT : std::uint16_t { TWFF_TIFF = 0, TWFF_BMP = 2, TWFF_JFIF = 4, TWFF_PNG = 7 };

struct TW_VERSION {
    int MajorNum = 0;
    int MinorNum = 0;
    int Language = 0;
    int Country = 0;
    std::string Info;
};

// Texts are UTF-8.
struct TW_IDENTITY {
    std::uint32_t Id = 0;
    TW_VERSION Version;
    int ProtocolMajor = 0;
    int ProtocolMinor = 0;
    std::uint32_t SupportedGroups = 0;
    std::string Manufacturer;
    std::string ProductFamily;
    std::string ProductName;
};

struct TW_ONEVALUE {
    TW_ITEM_TYPE ItemType = TWTY_INT8;
    std::uint32_t Item = 0;  // the bits beyond the type's width are zero
};

struct TW_CAPABILITY {
    TW_CAP Cap = CAP_XFERCOUNT;
    TW_CONTAINER ConType = TWON_ONEVALUE;
    TW_ONEVALUE Container;
};

struct TW_USERINTERFACE {
    bool ShowUI = false;
    bool ModalUI = false;
};

struct TW_EVENT {
    TW_MESSAGE TWMessage = MSG_NULL;
};

inline constexpr std::uint16_t kTwainUnknownCount = 0xFFFF;

struct TW_PENDINGXFERS {
    std::uint16_t Count = 0;
};

struct TW_SETUPFILEXFER {
    std::wstring FileName;
    TW_FILE_FORMAT Format = TWFF_BMP;
};

// A 40-byte bitmap header, a colour table if the pixels need one, then the rows.
using LwPackedBitmap = std::vector<std::uint8_t>;

// Stands for the application's window, over which the manager shows its choice of sources.
class LwTwainParent {
public:
    virtual ~LwTwainParent() = default;

    // Waits for the operator; nothing when they cancel.
    virtual std::optional<std::size_t> chooseSource(const std::vector<std::wstring>& names,
                                                    std::size_t preselected) = 0;
};

// The destination is null in calls to the manager itself.
using DSMENTRYPROC = TW_RESULT (*)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_GROUP group, TW_ARGUMENT argument,
                                   TW_MESSAGE message, void* data);
