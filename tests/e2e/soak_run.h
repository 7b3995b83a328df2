// A whole run over sheets whose readings are known, and the proof that all of them arrived.
#pragma once

#include <gmock/gmock.h>

#include "e2e/pupil_sheets.h"
#include "e2e/soak_size.h"
#include "support/whole_run.h"

class SoakRun : public testing::Test, public WholeRun {
protected:
    SoakRun();

    void addSheets(const std::wstring& folder, int count);
    size_t sheetCount() const { return readings_.size(); }

    // The service has each sheet's data once, the image that the data names shows that very sheet, and no file is lost.
    void expectEverySheetDelivered();

private:
    void expectBelongTogether(const ReceivedCall& sheet);

    PupilSheets pupils_;
    std::map<std::string, std::wstring> readings_;  // by file stem
};
