// Replays every kept input of one fuzz target (its regressions and its seed
// corpus) through the target's own code, without libFuzzer.
#include "fuzztarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

class TstFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TstFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("path");
    int seeds = 0;
    for (const char *kind : {"corpus", "regressions"}) {
        const QString dir = QStringLiteral(QS_FUZZ_DIR "/%1/" QS_FUZZ_TARGET).arg(QLatin1String(kind));
        QStringList files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString &file : files) {
            QTest::newRow(qPrintable(QDir(QStringLiteral(QS_FUZZ_DIR)).relativeFilePath(file))) << file;
            if (qstrcmp(kind, "corpus") == 0)
                ++seeds;
        }
    }
    // A target without seeds would start from nothing and test nothing here.
    QVERIFY2(seeds > 0, "no seed corpus for " QS_FUZZ_TARGET);
}

void TstFuzzReplay::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    FuzzOne(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

int main(int argc, char **argv)
{
    FuzzInit(&argc, &argv);
    TstFuzzReplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "replay.moc"
