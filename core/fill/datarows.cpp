#include "datarows.h"

#include "config.h"
#include "localeformat.h"

#include <array>

namespace {

struct TDataRow
{
    const char16_t *heading;
    QString TConfig::*text = nullptr;
    QDate TConfig::*date = nullptr;
};

// Row by row, the company details in the order TConfig keeps them.
const std::array<TDataRow, DataRowCount> Rows = {{
    {u"Company", &TConfig::Company},
    {u"WebSite", &TConfig::WebSite},
    {u"EMail", &TConfig::EMail},
    {u"Contact", &TConfig::Contact},
    {u"ContactEMail", &TConfig::ContactEMail},
    {u"TelNo", &TConfig::TelNo},
    {u"Addr1", &TConfig::Addr1},
    {u"Addr2", &TConfig::Addr2},
    {u"City", &TConfig::City},
    {u"State", &TConfig::State},
    {u"Country", &TConfig::Country},
    {u"Postal", &TConfig::Postal},
    {u""},
    {u"Program", &TConfig::ProgramName},
    {u"Version", &TConfig::Version},
    {u"ProgUrl", &TConfig::ProgUrl},
    {u"Buy Url", &TConfig::PurchaseUrl},
    {u"Keywords", &TConfig::Keywords},
    {u"File size", &TConfig::FileSize},
    {u"File size KB", &TConfig::FileSizeK},
    {u"File date", nullptr, &TConfig::FileDate},
    {u"Price", &TConfig::Price},
    {u"License", &TConfig::License},
    {u"OS", &TConfig::OS},
    {u"Install", &TConfig::Install},
    {u"Trial period", &TConfig::TrialPeriod},
    {u"Expire date", nullptr, &TConfig::ExpireDate},
    {u"Screen Url", &TConfig::ScreenUrl},
    {u"Icon Url", &TConfig::IconUrl},
    {u"DL Url1", &TConfig::DLUrl1},
    {u"DL Url2", &TConfig::DLUrl2},
    {u"DL Url3", &TConfig::DLUrl3},
    {u"DL Url4", &TConfig::DLUrl4},
    {u"PAD Url", &TConfig::PADUrl},
    {u"Sys req", &TConfig::SysReq},
    {u"Limitations", &TConfig::Limitations},
    {u"Rev notes", &TConfig::RevNotes},
    {u"Desc45", &TConfig::Desc45},
    {u"Desc80", &TConfig::Desc80},
    {u"Desc250", &TConfig::Desc250},
    {u"Desc450", &TConfig::Desc450},
    {u"Desc800", &TConfig::Desc800},
}};

} // namespace

QString DataRowHeading(int row)
{
    if (row < 0 || row >= DataRowCount)
        return {};
    return QString::fromUtf16(Rows[size_t(row)].heading);
}

QString DataRowValue(const TConfig &config, int row)
{
    if (row < 0 || row >= DataRowCount)
        return {};
    const TDataRow &r = Rows[size_t(row)];
    if (r.text)
        return config.*r.text;
    if (r.date) {
        const QDate date = config.*r.date;
        return date.isValid() && date != ZeroDate ? formatShortDate(date) : QString();
    }
    return {};
}
