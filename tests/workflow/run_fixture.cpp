#include "workflow/run_fixture.h"

#include "support/readings.h"

std::multiset<std::wstring> RunFixture::readingsAtService() const {
    std::multiset<std::wstring> readings;
    for (const ReceivedCall& sheet : service.sheets())
        readings.insert(readingOf(sheet));
    return readings;
}

std::multiset<std::wstring> RunFixture::readingsOf(const std::vector<QvPaperInfo>& papers) {
    std::multiset<std::wstring> readings;
    for (const QvPaperInfo& paper : papers)
        readings.insert(readingOf(paper));
    return readings;
}
