// The files into which a source transfers its images, beside the sheets in the scan folder. Until its sheet is
// saved, such a file may hold the only copy of that sheet.
#pragma once

#include <string>
#include <utility>

// A name for a new transfer file in the folder, which ends with its separator.
std::wstring qvNewTransferFilePath(const std::wstring& scanFolder);

// Owns one transfer file. Unless it is let go, what it holds stays in the folder as an image file that the operator
// can add, and the log says why the image was not taken; a file that holds nothing is simply deleted.
class QvTransferFile {
public:
    explicit QvTransferFile(std::wstring path) : path_(std::move(path)) {}
    ~QvTransferFile() { keep(L"扫描未正常结束"); }
    QvTransferFile(QvTransferFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    QvTransferFile& operator=(QvTransferFile&&) = delete;
    QvTransferFile(const QvTransferFile&) = delete;
    QvTransferFile& operator=(const QvTransferFile&) = delete;

    // Empty once the file is let go or kept.
    const std::wstring& path() const { return path_; }

    // Its sheet is saved, so the file goes.
    void letGo();
    void keep(const std::wstring& reason);

private:
    std::wstring path_;
};

// Keeps what transfers that a crash or a kill cut short left in the folder. Only while no scan is running.
void qvKeepLeftoverTransferFiles(const std::wstring& scanFolder);
