// PAD files from any generator through the PAD reader and into the settings.
// A file is either refused with EPadError or read; what is read fills the
// company details and the program record with one-line values wherever the
// record holds one line, and with valid dates only.
#include "fuzzsupport.h"
#include "fuzztarget.h"

#include "config.h"
#include "padfile.h"
#include "padrules.h"

namespace {

bool oneLine(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    // The rules check reads the same bytes as strict XML.
    try {
        CheckPadRules(PadElementValues(FuzzBytes(data, size), QStringLiteral("fuzz.xml")));
    } catch (const EPadError &e) {
        FUZZ_CHECK(QString::fromUtf8(e.what()).contains(QLatin1String("fuzz.xml")));
    }

    TPadData pad;
    try {
        pad = ReadPad(FuzzBytes(data, size), QStringLiteral("fuzz.xml"));
    } catch (const EPadError &e) {
        FUZZ_CHECK(QString::fromUtf8(e.what()).contains(QLatin1String("fuzz.xml")));
        return;
    }
    FUZZ_CHECK(!pad.FileDate || pad.FileDate->isValid());
    FUZZ_CHECK(!pad.ExpireDate || pad.ExpireDate->isValid());

    TConfig config;
    ApplyPadCompany(pad, config);
    const QDate noDate(1899, 12, 30);
    ApplyPadProgram(pad, config, noDate);
    for (const QString *field :
         {&config.Company, &config.WebSite, &config.EMail, &config.Contact, &config.ContactEMail, &config.TelNo,
          &config.Addr1, &config.Addr2, &config.City, &config.State, &config.Country, &config.Postal,
          &config.ProgramName, &config.Version, &config.ProgUrl, &config.PurchaseUrl, &config.Keywords,
          &config.FileSize, &config.FileSizeK, &config.Price, &config.License, &config.OS, &config.TrialPeriod,
          &config.ScreenUrl, &config.IconUrl, &config.DLUrl1, &config.DLUrl2, &config.DLUrl3, &config.DLUrl4,
          &config.PADUrl, &config.Desc45, &config.Desc80, &config.Install})
        FUZZ_CHECK(oneLine(*field));
    for (const QString *field : {&config.SysReq, &config.Desc250, &config.Desc450, &config.Desc800})
        FUZZ_CHECK(!field->contains(u'\r'));
    FUZZ_CHECK(config.FileDate.isValid() && config.ExpireDate.isValid());
}
