// Times reading a large PAD file, as File > Import PAD does, against a plain
// QXmlStreamReader walk over the same bytes as the reference.
//
//   build/bench/pad_import [KiB...]     (default 1024)
//
// The generated files look like big real ones: tab-indented, CR LF, the
// company and program details, and descriptions full of entities; one has
// blocks for many languages with the English block last, the other one long
// English description that the import reads whole.
#include "errors.h"
#include "padfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QByteArray descriptions(const QByteArray &language, int lines)
{
    QByteArray out = "\t\t<" + language + ">\r\n\t\t\t<Keywords>score,tally,league,club</Keywords>\r\n"
                     "\t\t\t<Char_Desc_45>Keeps score for clubs &amp; leagues</Char_Desc_45>\r\n"
                     "\t\t\t<Char_Desc_2000>\r\n";
    for (int i = 0; i < lines; ++i)
        out += "\t\t\t\tLine " + QByteArray::number(i).rightJustified(6, '0') + " of the description: Th&#252;ringen &amp; "
               "S&#xFC;d, clubs &lt;and&gt; leagues, caf\xC3\xA9s.\r\n";
    return out + "\t\t\t</Char_Desc_2000>\r\n\t\t</" + language + ">\r\n";
}

// With languages set, the size is filled with blocks of other languages and
// the English block has 20 lines; otherwise the English description fills it.
QByteArray padFile(qsizetype size, bool languages)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n\t<Company_Info>\r\n"
                     "\t\t<Company_Name>Brightwater Software</Company_Name>\r\n\t\t<Address_2 />\r\n"
                     "\t\t<Contact_Info>\r\n\t\t\t<Contact_First_Name>Jane</Contact_First_Name>\r\n"
                     "\t\t\t<Contact_Last_Name>Doe</Contact_Last_Name>\r\n\t\t</Contact_Info>\r\n"
                     "\t</Company_Info>\r\n\t<Program_Info>\r\n\t\t<Program_Name>Tally Sheet</Program_Name>\r\n"
                     "\t\t<Program_Release_Month>07</Program_Release_Month>\r\n"
                     "\t\t<Program_Release_Day>04</Program_Release_Day>\r\n"
                     "\t\t<Program_Release_Year>2001</Program_Release_Year>\r\n\t</Program_Info>\r\n"
                     "\t<Program_Descriptions>\r\n";
    const QByteArray end = "\t</Program_Descriptions>\r\n</XML_DIZ_INFO>\r\n";
    const qsizetype lineSize = descriptions("English", 1).size() - descriptions("English", 0).size();
    if (!languages)
        return out + descriptions("English", int((size - out.size() - end.size()) / lineSize)) + end;
    const QByteArray tail = descriptions("English", 20) + end;
    for (int i = 0; out.size() + tail.size() < size; ++i)
        out += descriptions("Language_" + QByteArray::number(i), 100);
    return out + tail;
}

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void bench(qsizetype kib, bool languages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    const QByteArray bytes = padFile(kib * 1024, languages);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw TException(QStringLiteral("cannot write %1").arg(path));
    f.close();

    TPadData pad;
    const double ours = bestOf(5, [&] { pad = ReadPadFile(path, TPadTarget::Program); });
    if (pad.ProgramName != QStringLiteral("Tally Sheet") || pad.Contact != QStringLiteral("Jane Doe")
        || pad.Desc800.value_or(QString()).count(u'\n') != (languages ? 19 : bytes.count("\tLine ") - 1))
        throw TException(QStringLiteral("the generated file was read wrongly"));
    const double reference = bestOf(5, [&] {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw TException(QStringLiteral("cannot read %1").arg(path));
        QXmlStreamReader xml(in.readAll());
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            throw TException(xml.errorString());
    });
    std::printf("%6lld KiB PAD file, %s: import %6.1f ms (goal < 100), QXmlStreamReader walk %6.1f ms, "
                "ratio %4.2f\n",
                static_cast<long long>(bytes.size() / 1024),
                languages ? "many language blocks  " : "one English description", ours, reference,
                ours / std::max(reference, 0.001));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<qsizetype> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes << arg.toLongLong();
    if (sizes.isEmpty())
        sizes << 1024;
    try {
        for (qsizetype kib : sizes) {
            bench(kib, true);
            bench(kib, false);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(ExceptionText(e)));
        return 1;
    }
    return 0;
}
