#include "paper/paper_number.h"

std::wstring qvPaperNumberText(const QvPaperNumberInfo& paperNumber) {
    switch (paperNumber.type) {
        case QV_PAPER_NUMBER_PRINTED: return paperNumber.printed.number;
        case QV_PAPER_NUMBER_QR_CODE: return paperNumber.code.text;
        default: return {};
    }
}
