#include "FileSystemLimits.h"
#include "app/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registering GeneralOptions as a metatype lets it be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(GeneralOptions)

namespace {

// Argument order matches the rows: sync mode, open dir, exit, turn off, overwrite. For example,
// options(2, false, true, true, false) is what the "stored values" row expects back.
GeneralOptions options(int synMode, bool openDir, bool exit, bool turnOff, bool overwrite)
{
    return GeneralOptions{synMode, openDir, exit, turnOff, overwrite};
}

} // namespace

namespace QTest {
// QTest uses this specialization to print both sides when a QCOMPARE of two GeneralOptions fails;
// it gives a heap copy because QTest releases the returned string itself.
template <> char *toString(const GeneralOptions &o)
{
    return qstrdup(QByteArrayLiteral("syn ") + QByteArray::number(o.synMode) + " open " +
                   QByteArray::number(o.autoOpenDir) + " exit " + QByteArray::number(o.autoExit) +
                   " off " + QByteArray::number(o.autoTurnOff) + " overwrite " +
                   QByteArray::number(o.overwrite));
}
} // namespace QTest

class TestPreferences : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test object; every test works only in its "program" subfolder.
    QTemporaryDir m_dir;
    QString m_programDir;

    // Replaces the preferences file with exactly these bytes; a failed open stops the run, because
    // every later comparison would then mean nothing.
    void writeFile(const QByteArray &content)
    {
        QFile file(PreferencesFile::FileName(m_programDir));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the preferences fixture");
        file.write(content);
    }
    // Writes the row's file ("<none>": none at all) and resolves
    // "<program>" in the expected output path.
    void prepare(const QByteArray &file, QString *outputPath)
    {
        if (file != "<none>")
            writeFile(file);
        if (*outputPath == QLatin1String("<program>"))
            *outputPath = m_programDir;
    }
    // Returns "<missing>" rather than empty bytes, so a test can tell an absent file from an empty
    // one.
    QByteArray readFile() const
    {
        QFile file(PreferencesFile::FileName(m_programDir));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    // Runs before every test. Removing and recreating the folder makes each test start with no
    // preferences file, which the first-run and no-file rows depend on.
    void init()
    {
        m_programDir = m_dir.path() + QStringLiteral("/program/");
        QDir(m_programDir).removeRecursively();
        QVERIFY(QDir().mkpath(m_programDir));
    }

    void readMain_data();
    void readMain();
    void readDefaults_data();
    void readDefaults();
    void firstRunWritesKeysInReverseOrder();
    void settingsOkWritesNoProfileAndKeepsOtherLines();
    void pathRoundTrip_data();
    void pathRoundTrip();
    void storeErrorsAreReported();
    void failedSaveKeepsTheFileAndSaysSo();
};

// The first two rows fix the first-run values: sync mode 0, open dir on, exit and turn off off,
// overwrite on, profile 0, and output into the program folder. They also show that keys under
// [Default] do not leak into the main values.
void TestPreferences::readMain_data()
{
    QTest::addColumn<QByteArray>("file");    // "<none>": no file at all
    QTest::addColumn<QString>("outputPath"); // "<program>": the program folder
    QTest::addColumn<int>("profile");
    QTest::addColumn<GeneralOptions>("expected");

    QTest::newRow("first run") << QByteArray("<none>") << "<program>" << 0
                               << options(0, true, false, false, true);
    QTest::newRow("installed file without Main keys")
        << QByteArray("[Main]\r\nVersion=3.0\r\n[Default]\r\nAuto Open Dir=0\r\nOverwrite=0\r\n")
        << "<program>" << 0 << options(0, true, false, false, true);
    QTest::newRow("stored values")
        << QByteArray("[Main]\r\nOverwrite=0\r\nAuto Turn Off=1\r\nAuto Exit=true\r\n"
                      "Auto Open Dir=0\r\nSyn Mode=2\r\nOutput Path=/videos/out/\r\nProfile=3\r\n")
        << "/videos/out/" << 3 << options(2, false, true, true, false);
    // Text that does not convert falls back to that key's default instead of failing the read:
    // "1x" as sync mode gives 0, and "maybe" as overwrite gives on.
    QTest::newRow("texts that do not convert give the defaults")
        << QByteArray("[Main]\r\nProfile=first\r\nSyn Mode=1x\r\nAuto Open Dir=yes\r\n"
                      "Auto Exit=\r\nOverwrite=maybe\r\n")
        << "<program>" << 0 << options(0, true, false, false, true);
    // No range check happens on reading: profile 7 and sync mode -1 come back unchanged.
    QTest::newRow("out of range indexes are kept for the selectors to refuse")
        << QByteArray("[Main]\r\nProfile=7\r\nSyn Mode=-1\r\n") << "<program>" << 7
        << options(-1, true, false, false, true);
    // The '[' inside the value is not taken as a section header, so the keys after it are still
    // read: sync mode 1, profile 2, overwrite off.
    QTest::newRow("a path with [ costs no key below it")
        << QByteArray("[Main]\r\nOutput Path=/v/[2024] trips/\r\nSyn Mode=1\r\nProfile=2\r\n"
                      "Overwrite=0\r\n")
        << "/v/[2024] trips/" << 2 << options(1, true, false, false, false);
    QTest::newRow("an empty path is kept as typed")
        << QByteArray("[Main]\r\nOutput Path=\r\n") << "" << 0
        << options(0, true, false, false, true);
}

// Besides the values, checks the bytes on disk after reading, so ReadMain must neither create a
// missing file nor rewrite an existing one.
void TestPreferences::readMain()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, outputPath);
    QFETCH(int, profile);
    QFETCH(GeneralOptions, expected);
    prepare(file, &outputPath);

    PreferencesFile preferences(m_programDir);
    MainPreferences values;
    QVERIFY(preferences.ReadMain(&values));
    QCOMPARE(values.outputPath, outputPath);
    QCOMPARE(values.profile, profile);
    QCOMPARE(values.options, expected);
    // Reading writes nothing: the file is as it was, a missing one stays missing.
    QCOMPARE(readFile(), file == "<none>" ? QByteArray("<missing>") : file);
}

// Rows give file bytes, the expected default output path and the expected default options.
void TestPreferences::readDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("outputPath");
    QTest::addColumn<GeneralOptions>("expected");

    // Unlike a first run, the fallback leaves "open the output directory" off.
    QTest::newRow("no Default section, Main ignored")
        << QByteArray("[Main]\r\nAuto Open Dir=1\r\nOutput Path=/main/\r\nSyn Mode=2\r\n")
        << "<program>" << options(0, false, false, false, true);
    QTest::newRow("no file") << QByteArray("<none>") << "<program>"
                             << options(0, false, false, false, true);
    QTest::newRow("installed defaults")
        << QByteArray("[Main]\r\nVersion=3.0\r\n[Default]\r\nSyn Mode=0\r\nAuto Open Dir=1\r\n"
                      "Auto Exit=0\r\nAuto Turn Off=0\r\nOverwrite=1\r\n")
        << "<program>" << options(0, true, false, false, true);
    // With every key present in [Default], each one is taken from there: "/factory/", sync mode 2,
    // and all three flags on with overwrite off.
    QTest::newRow("every key of Default")
        << QByteArray("[Default]\r\nOutput Path=/factory/\r\nSyn Mode=2\r\nAuto Open Dir=1\r\n"
                      "Auto Exit=1\r\nAuto Turn Off=1\r\nOverwrite=0\r\n")
        << "/factory/" << options(2, true, true, true, false);
}

void TestPreferences::readDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, outputPath);
    QFETCH(GeneralOptions, expected);
    prepare(file, &outputPath);

    PreferencesFile preferences(m_programDir);
    QString path;
    GeneralOptions values;
    QVERIFY(preferences.ReadDefaults(&path, &values));
    QCOMPARE(path, outputPath);
    QCOMPARE(values, expected);
    // "Load Default" never writes: the file is as it was.
    if (file != "<none>")
        QCOMPARE(readFile(), file);
}

// The expected bytes show what WriteMain does on a missing file. It makes a [Main] section with
// CRLF line ends, and writes the keys from Overwrite back up to Profile. A profile of -1 is
// written as "-1", and an empty profile name adds no line.
void TestPreferences::firstRunWritesKeysInReverseOrder()
{
    PreferencesFile preferences(m_programDir);
    const GeneralOptions values = options(1, true, false, true, false);
    QVERIFY(preferences.WriteMain(-1, QString(), QStringLiteral("/out/"), &values));
    QCOMPARE(readFile(), QByteArray("[Main]\r\n"
                                    "Overwrite=0\r\n"
                                    "Auto Turn Off=1\r\n"
                                    "Auto Exit=0\r\n"
                                    "Auto Open Dir=1\r\n"
                                    "Syn Mode=1\r\n"
                                    "Output Path=/out/\r\n"
                                    "Profile=-1\r\n"));
}

// The expected bytes show how WriteGeneral edits an existing file. The five option keys are
// inserted at the top of [Main] in the same reverse order, and Output Path is replaced where it
// stood. Version and Profile are left alone. The leading comment line and the [Default] section
// stay byte for byte.
void TestPreferences::settingsOkWritesNoProfileAndKeepsOtherLines()
{
    const QByteArray before("; installed\r\n[Main]\r\nVersion=3.0\r\nProfile=4\r\n"
                            "Output Path=/old/\r\n[Default]\r\nOverwrite=1\r\n");
    writeFile(before);
    PreferencesFile preferences(m_programDir);
    QVERIFY(
        preferences.WriteGeneral(QStringLiteral("/new/"), options(2, false, true, false, true)));
    QCOMPARE(readFile(), QByteArray("; installed\r\n[Main]\r\n"
                                    "Overwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=1\r\n"
                                    "Auto Open Dir=0\r\nSyn Mode=2\r\n"
                                    "Version=3.0\r\nProfile=4\r\nOutput Path=/new/\r\n"
                                    "[Default]\r\nOverwrite=1\r\n"));
}

// Each row pairs the path given to WriteMain with what ReadMain returns. Line breaks are dropped
// rather than written, so the text after them cannot become a header or key of its own.
void TestPreferences::pathRoundTrip_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("brackets inside") << "/v/[old] clips/"
                                     << "/v/[old] clips/";
    QTest::newRow("bracket first") << "[x]/"
                                   << "[x]/";
    QTest::newRow("header look-alike") << "/v/[Default]/"
                                       << "/v/[Default]/";
    QTest::newRow("key look-alike") << "/v/Profile=9/"
                                    << "/v/Profile=9/";
    QTest::newRow("CJK and blanks") << "/視頻 out/"
                                    << "/視頻 out/";
    QTest::newRow("line breaks would split the key") << "/v/a\n[Main]\r\nProfile=9"
                                                     << "/v/a[Main]Profile=9";
    // Whatever the program saves, its next start reads.
    for (char16_t c = 1; c < 0x20; ++c) {
        const QString written = QStringLiteral("/v/a") + QChar(c) + QStringLiteral("b/");
        QTest::addRow("control character %d", int(c))
            << written << (c == u'\t' ? written : QStringLiteral("/v/ab/"));
    }
    // DEL is dropped too. The literal is split so that 'b' is not taken as another hex digit of
    // the escape.
    QTest::newRow("delete character") << QStringLiteral("/v/a\x7f"
                                                        "b/")
                                      << "/v/ab/";
}

// The fixture's [Default] section holds sync mode 2. Reading the defaults after the write shows
// that no written path, such as the "[Default]" look-alike, broke that section.
void TestPreferences::pathRoundTrip()
{
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    writeFile("[Main]\r\nVersion=3.0\r\n[Default]\r\nSyn Mode=2\r\n");
    PreferencesFile preferences(m_programDir);
    const GeneralOptions values = options(1, false, true, false, false);
    QVERIFY(preferences.WriteMain(5, QStringLiteral("MP4"), written, &values));

    MainPreferences read;
    QVERIFY(preferences.ReadMain(&read));
    QCOMPARE(read.outputPath, readBack);
    QCOMPARE(read.profile, 5);
    // A portable folder keeps the profile by its position alone, as its
    // file always has.
    QCOMPARE(read.profileName, QString());
    // The options written come back unchanged next to the odd paths.
    QCOMPARE(read.options, values);
    QString defaultPath;
    GeneralOptions defaults;
    QVERIFY(preferences.ReadDefaults(&defaultPath, &defaults));
    QCOMPARE(defaults.synMode, 2);
}

void TestPreferences::storeErrorsAreReported()
{
    // A folder in the file's place can be neither read as a file nor replaced.
    QVERIFY(QDir().mkpath(PreferencesFile::FileName(m_programDir)));
    PreferencesFile preferences(m_programDir);
    // A folder in the file's place makes WriteGeneral fail, and the message must name the file
    // path.
    QVERIFY(!preferences.WriteGeneral(QStringLiteral("/x/"), GeneralOptions()));
    QVERIFY2(preferences.errorString().contains(PreferencesFile::FileName(m_programDir)),
             qPrintable(preferences.errorString()));
    MainPreferences values;
    // ReadMain fails too, yet still fills in the program folder as output path and a
    // default-constructed GeneralOptions.
    QVERIFY(!preferences.ReadMain(&values));
    QCOMPARE(values.outputPath, m_programDir);
    QCOMPARE(values.options, GeneralOptions());
}

void TestPreferences::failedSaveKeepsTheFileAndSaysSo()
{
    const QByteArray before("[Main]\r\nVersion=3.0\r\nProfile=1\r\nOutput Path=/old/\r\n");
    writeFile(before);
    PreferencesFile preferences(m_programDir);
    const GeneralOptions values = options(1, false, true, false, false);
    {
        // Past this size the file cannot grow, as on a full disk.
        FileSizeLimit limit(before.size());
        // The new content is longer than the limit allows, so this save must fail; the limit ends
        // with the block, before the checks below.
        QVERIFY(!preferences.WriteMain(2, QStringLiteral("MP4"),
                                       QStringLiteral("/a/longer/path/than/before/"), &values));
    }
    const QString message = preferences.errorString();
    QVERIFY2(message.startsWith(QStringLiteral("The preferences could not be saved.")),
             qPrintable(message));
    QVERIFY2(message.contains(PreferencesFile::FileName(m_programDir)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("keeps the preferences saved before")),
             qPrintable(message));
    // The old bytes are still there in full, so a failed save does not leave a cut-off file.
    QCOMPARE(readFile(), before);
    // The next save that succeeds says nothing.
    QVERIFY(preferences.WriteMain(2, QStringLiteral("MP4"), QStringLiteral("/new/"), &values));
    QCOMPARE(preferences.errorString(), QString());
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
