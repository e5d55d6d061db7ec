/*
 * Tests ProfileSaving. ProfileWrites turns a read Profile and the values shown in the editors into
 * key writes for each parameter section. SaveProfile rewrites a profile file in place with those
 * writes, and SaveProfileAs writes the result to another path. outcomeOf reduces a
 * Result<ProfileSave> to Saved, Missing or Failed so data tables can hold it. The tests check the
 * exact bytes written, that a saved file reads back through ReadProfile, and that failures leave
 * every file unchanged and create none. FileSizeLimit simulates a full disk.
 */
#include "FileSystemLimits.h"
#include "ProfileFiles.h"
#include "profiles/ProfileSaving.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// A disk that is full after a few bytes of any file.
constexpr qint64 SmallFileBytes = 16;

// The example profile's lines after "Codec B", "Yes" and "1200k" are saved:
// four lines differ, each in its place.
const QByteArray ExampleSaved("[Main]\r\nType=mp4\r\nPara=5\r\n0=Video Codec\r\n1=Video Size\r\n"
                              "2=Bit Rate\r\n3=Disable Audio\r\n4=Bit Exact Algorithms\r\n\r\n"
                              "[Video Codec]\r\nSort=1\r\nReadOnly=0\r\ncmd=-vcod\r\nList=1\r\n"
                              "Caption=Codec A,Codec B,\r\nValue=codeca,codecb,\r\nIndex=1\r\n\r\n"
                              "[Video Size]\r\nSort=1\r\nReadOnly=0\r\ncmd=-vsize\r\nList=1\r\n"
                              "Caption=Original Size,320x240,640x480,Custom Size,\r\n"
                              "Value=,320x240,640x480,,\r\nIndex=0\r\n\r\n"
                              "[Bit Rate]\r\nSort=1\r\nReadOnly=0\r\ncmd=-vrate\r\nList=0\r\n"
                              "Caption=1200k\r\nValue=1200k\r\n\r\n"
                              "[Disable Audio]\r\nSort=2\r\nReadOnly=0\r\ncmd=-amute\r\nList=1\r\n"
                              "Caption=No,Yes,\r\nValue=,\\,\r\nIndex=1\r\n\r\n"
                              "[Bit Exact Algorithms]\r\nSort=3\r\nReadOnly=1\r\ncmd=-exact\r\n"
                              "List=0\r\nCaption=On\r\nValue=\\\r\n");

// What the editors show for the example profile with the user's changes.
EditorValues exampleEdited()
{
    EditorValues shown;
    // Only four lines change: "Codec B" sets Index=1, "1200k" rewrites Caption and Value, and
    // "Yes" sets Index=1. "Original Size" is already Index 0, so nothing changes for it.
    shown.Add(ParameterSort::Video, QStringLiteral("Video Codec"), QStringLiteral("Codec B"));
    shown.Add(ParameterSort::Video, QStringLiteral("Video Size"), QStringLiteral("Original Size"));
    shown.Add(ParameterSort::Video, QStringLiteral("Bit Rate"), QStringLiteral("1200k"));
    shown.Add(ParameterSort::Audio, QStringLiteral("Disable Audio"), QStringLiteral("Yes"));
    // The advanced parameter is fixed, so "Off" is not written and the file keeps its backslash
    // value.
    shown.Add(ParameterSort::Advanced, QStringLiteral("Bit Exact Algorithms"),
              QStringLiteral("Off"));
    return shown;
}

QByteArray exampleText()
{
    QFile file(ProfileFiles::ExamplePath());
    // An empty array stands for a file that could not be read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The "<missing>" marker keeps a missing file distinct from an empty one in comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What a save came to, as one value a table can hold.
enum class Outcome { Saved, Missing, Failed };

Outcome outcomeOf(const Result<ProfileSave> &result)
{
    if (!result.ok())
        return Outcome::Failed;
    // Any successful result other than Saved counts as Missing.
    return result.value() == ProfileSave::Saved ? Outcome::Saved : Outcome::Missing;
}

} // namespace

class TestProfileSaving : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init() { m_dir = new QTemporaryDir; }
    void cleanup() { delete m_dir; }

    void whatIsWritten_data();
    void whatIsWritten();
    void workedExampleChangesFourLines();
    void missingKeysGoUnderTheHeader();
    void savedProfileLoadsAgain_data();
    void savedProfileLoadsAgain();
    void fileThatCannotBeSaved_data();
    void fileThatCannotBeSaved();
    void failedWriteKeepsTheOldFile();
    void saveAs_data();
    void saveAs();
    void saveAsFailureWritesNothing_data();
    void saveAsFailureWritesNothing();
    void saveAsWithoutSource();
};

void TestProfileSaving::whatIsWritten_data()
{
    // List and readOnly together decide the parameter's kind: a pick, a free or a fixed parameter.
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("written"); // "key=value"

    const QString codecs = QStringLiteral("Codec A,Codec B,");
    // "Codec B" is caption 1 of "Codec A,Codec B,", so Index=1 is written.
    QTest::newRow("pick") << true << false << codecs << true << "Codec B" << QStringList{"Index=1"};
    // Shown text is matched against captions ignoring case.
    QTest::newRow("pick, other letter case")
        << true << false << codecs << true << "CODEC b" << QStringList{"Index=1"};
    // The first caption that matches wins: "X" matches "x" at index 0.
    QTest::newRow("pick, first of two captions equal but for case")
        << true << false << "x,X," << true << "X" << QStringList{"Index=0"};
    // Empty shown text matches the empty caption at index 0.
    QTest::newRow("pick, empty caption")
        << true << false << ",A," << true << "" << QStringList{"Index=0"};
    // A size from the size dialog is no caption: the old Index stays, so
    // the file loads again.
    QTest::newRow("pick, shown text in no caption")
        << true << false << "Original Size,Custom Size," << true << "480x270" << QStringList();
    // A read-only pick writes nothing, whatever is shown.
    QTest::newRow("pick, read-only")
        << true << true << codecs << true << "Codec B" << QStringList();
    // Without a row in the audio editor nothing is written, because the video row with the same
    // name does not count.
    QTest::newRow("pick without a row") << true << false << ",A," << false << "" << QStringList();
    // A free parameter writes the shown text to both Caption and Value.
    QTest::newRow("free") << false << false << "800k" << true << "1200k"
                          << QStringList{"Caption=1200k", "Value=1200k"};
    QTest::newRow("free, erased") << false << false << "800k" << true << ""
                                  << QStringList{"Caption=", "Value="};
    // Blanks around the text are written unchanged.
    QTest::newRow("free, blanks kept") << false << false << "800k" << true << " 1200k "
                                       << QStringList{"Caption= 1200k ", "Value= 1200k "};
    // CR and LF are removed, not replaced, so "12\r\n00k" becomes "1200k" and the "[Main]" text
    // stays inside the value instead of starting a new section.
    QTest::newRow("free, line breaks removed")
        << false << false << "800k" << true << "12\r\n00k\n[Main]\rPara=0"
        << QStringList{"Caption=1200k[Main]Para=0", "Value=1200k[Main]Para=0"};
    QTest::newRow("free without a row") << false << false << "800k" << false << "" << QStringList();
    // A fixed parameter writes nothing even when the shown text differs.
    QTest::newRow("fixed") << false << true << "On" << true << "Off" << QStringList();
}

void TestProfileSaving::whatIsWritten()
{
    QFETCH(bool, list);
    QFETCH(bool, readOnly);
    QFETCH(QString, caption);
    QFETCH(bool, hasRow);
    QFETCH(QString, shown);
    QFETCH(QStringList, written);

    // Caption and value are both taken from the row, the index starts at 0, and Sort is Audio, so
    // the audio editor's row is the one that counts.
    ProfileParameter p;
    p.name = QStringLiteral("Param");
    p.sort = ParameterSort::Audio;
    p.list = list;
    p.readOnly = readOnly;
    p.caption = caption;
    p.value = caption;
    p.index = 0;
    Profile profile;
    profile.parameters = {p};
    EditorValues values;
    // A row of the same name in another editor is not this parameter's.
    values.Add(ParameterSort::Video, QStringLiteral("Param"), QStringLiteral("Codec A"));
    // The row key "param" is lower case, so it is matched to "Param" ignoring case.
    if (hasRow)
        values.Add(ParameterSort::Audio, QStringLiteral("param"), shown);

    QStringList actual;
    for (const ProfileKeyWrite &write : ProfileWrites(profile, values)) {
        // Each write goes to the parameter's own section.
        QCOMPARE(write.section, QStringLiteral("Param"));
        actual << write.key + u'=' + write.value;
    }
    QCOMPARE(actual, written);
}

void TestProfileSaving::workedExampleChangesFourLines()
{
    const QString file = path(QStringLiteral("Example.apf"));
    QVERIFY(QFile::copy(ProfileFiles::ExamplePath(), file));
    const Result<ProfileSave> result = SaveProfile(file, exampleEdited());
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(outcomeOf(result), Outcome::Saved);
    // The whole file is compared byte for byte, including the CRLF line ends.
    QCOMPARE(contents(file), ExampleSaved);
}

void TestProfileSaving::missingKeysGoUnderTheHeader()
{
    const QString file = path(QStringLiteral("p.apf"));
    // The file uses LF line ends and its [Rate] section has no Value key.
    QVERIFY(ProfileFiles::Write(file, "[Main]\nPara=1\n0=Rate\n[Rate]\nSort=1\nList=0\n"
                                      "Caption=800k\n"));
    EditorValues shown;
    shown.Add(ParameterSort::Video, QStringLiteral("Rate"), QStringLiteral("1200k"));
    QVERIFY(SaveProfile(file, shown).ok());
    // A key the section lacks is inserted right after the section header, and every line is
    // written back with CRLF.
    QCOMPARE(contents(file), QByteArray("[Main]\r\nPara=1\r\n0=Rate\r\n[Rate]\r\nValue=1200k\r\n"
                                        "Sort=1\r\nList=0\r\nCaption=1200k\r\n"));
}

void TestProfileSaving::savedProfileLoadsAgain_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loaded");
    // Left in place, the newlines would split the line and add an Index key to another section;
    // they are removed, so the text stays one value.
    QTest::newRow("line breaks would split the line") << "1200k\n[Video Size]\nIndex=7"
                                                      << "1200k[Video Size]Index=7";
    // Whatever a user can type, the file it is saved in loads again.
    for (char16_t c = 1; c < 0x20; ++c) {
        // Each control character from 1 to 31 is typed into the middle. Tab is kept, and every
        // other one is removed, so the value reads back as "1200k".
        const QString typed = QStringLiteral("12") + QChar(c) + QStringLiteral("00k");
        QTest::addRow("control character %d", int(c))
            << typed << (c == u'\t' ? typed : QStringLiteral("1200k"));
    }
    // The literal is split so that the hex escape ends after "7f"; otherwise the following "00"
    // would become part of the same escape. DEL is removed like the control characters.
    QTest::newRow("delete character") << QStringLiteral("12\x7f"
                                                        "00k")
                                      << "1200k";
}

void TestProfileSaving::savedProfileLoadsAgain()
{
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    const QString file = path(QStringLiteral("Example.apf"));
    QVERIFY(QFile::copy(ProfileFiles::ExamplePath(), file));
    EditorValues shown;
    shown.Add(ParameterSort::Video, QStringLiteral("Video Codec"), QStringLiteral("Codec B"));
    // "480x270" matches no caption, so Index stays 0 and the profile reads back as "Original
    // Size".
    shown.Add(ParameterSort::Video, QStringLiteral("Video Size"), QStringLiteral("480x270"));
    shown.Add(ParameterSort::Video, QStringLiteral("Bit Rate"), typed);
    shown.Add(ParameterSort::Audio, QStringLiteral("Disable Audio"), QStringLiteral("Yes"));
    QVERIFY(SaveProfile(file, shown).ok());

    const ProfileReadResult read = ReadProfile(file);
    QVERIFY2(read.ok(), qPrintable(read.error));
    // The save changes values only, not the parameter list.
    QCOMPARE(read.profile.parameters.size(), 5);
    QCOMPARE(read.profile.parameters[0].shownValue(), QStringLiteral("Codec B"));
    QCOMPARE(read.profile.parameters[1].shownValue(), QStringLiteral("Original Size"));
    QCOMPARE(read.profile.parameters[2].shownValue(), loaded);
    QCOMPARE(read.profile.parameters[3].shownValue(), QStringLiteral("Yes"));
}

void TestProfileSaving::fileThatCannotBeSaved_data()
{
    // An empty text means no file is created.
    QTest::addColumn<QByteArray>("text"); // empty: no file
    QTest::addColumn<Outcome>("status");
    // A missing file is reported as Missing, not as a failure.
    QTest::newRow("missing") << QByteArray() << Outcome::Missing;
    // The only caption is at index 0, so Index=4 makes the file unreadable and the save fails.
    QTest::newRow("index outside its captions")
        << QByteArray("[Main]\nPara=1\n0=P\n[P]\nSort=1\nCaption=A,\nValue=a,\nIndex=4\n")
        << Outcome::Failed;
    // Sort 7 matches no editor, so the save fails.
    QTest::newRow("no editor for it")
        << QByteArray("[Main]\nPara=1\n0=P\n[P]\nSort=7\nList=0\n") << Outcome::Failed;
}

void TestProfileSaving::fileThatCannotBeSaved()
{
    QFETCH(QByteArray, text);
    QFETCH(Outcome, status);
    const QString file = path(QStringLiteral("p.apf"));
    if (!text.isEmpty())
        QVERIFY(ProfileFiles::Write(file, text));
    EditorValues shown;
    shown.Add(ParameterSort::Video, QStringLiteral("P"), QStringLiteral("A"));
    const Result<ProfileSave> result = SaveProfile(file, shown);
    QCOMPARE(outcomeOf(result), status);
    // A failure message names the file with native separators.
    if (status == Outcome::Failed)
        QVERIFY2(result.error().contains(QDir::toNativeSeparators(file)),
                 qPrintable(result.error()));
    // A profile the program cannot load is not written; none is made.
    QCOMPARE(contents(file), text.isEmpty() ? QByteArray("<missing>") : text);
}

void TestProfileSaving::failedWriteKeepsTheOldFile()
{
    const QString file = path(QStringLiteral("Example.apf"));
    // Larger than a file's write buffer, so the full disk shows in the
    // write itself.
    const QByteArray text = exampleText() + "\n[Notes]\nText=" + QByteArray(20000, 'x') + '\n';
    // The file is over 20000 bytes, so the failed write truncates nothing the test could miss.
    QVERIFY(ProfileFiles::Write(file, text));
    // Declared outside the block so the result survives after the size limit's scope ends.
    std::optional<Result<ProfileSave>> result;
    {
        // While diskFull is in scope, files this process writes cannot grow past 16 bytes. The
        // closing brace ends the limit before the file is read back.
        FileSizeLimit diskFull(SmallFileBytes);
        // The test is skipped where the limit cannot be set.
        if (!diskFull.Active())
            QSKIP("no file size limit on this system");
        result = SaveProfile(file, exampleEdited());
    }
    QCOMPARE(outcomeOf(*result), Outcome::Failed);
    QVERIFY2(result->error().contains(file), qPrintable(result->error()));
    // The old content is unchanged despite the failed write.
    QCOMPARE(contents(file), text);
}

void TestProfileSaving::saveAs_data()
{
    // The "<source>" marker is replaced by the source path in saveAs.
    QTest::addColumn<QString>("target"); // "<source>": the source itself
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("new name") << "Copy.apf" << QByteArray();
    // "sub" is created by the test, and "sub/.." leads back to the temporary folder.
    QTest::newRow("new name in a new folder's parent") << "sub/../Copy 2.apf" << QByteArray();
    // An existing target is overwritten completely with the saved profile.
    QTest::newRow("another existing profile") << "Other.apf" << QByteArray("[Main]\r\nPara=0\r\n");
    QTest::newRow("its own file") << "<source>" << QByteArray();
    // "./Example.apf" is another spelling of the source path and has to be treated as saving over
    // the source.
    QTest::newRow("its own file, spelt another way") << "./Example.apf" << QByteArray();
}

void TestProfileSaving::saveAs()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, before);
    const QString source = path(QStringLiteral("Example.apf"));
    QVERIFY(QFile::copy(ProfileFiles::ExamplePath(), source));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    target = target == QLatin1String("<source>") ? source : path(target);
    if (!before.isEmpty())
        QVERIFY(ProfileFiles::Write(target, before));

    const Result<ProfileSave> result = SaveProfileAs(source, target, exampleEdited());
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(outcomeOf(result), Outcome::Saved);
    QCOMPARE(contents(target), ExampleSaved);
    // Canonical paths reduce "./Example.apf" and the plain path to the same file.
    const bool ownFile =
        QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath();
    // The source changes only when it is also the target.
    QCOMPARE(contents(source), ownFile ? ExampleSaved : exampleText());
    // Nothing is left beside the target.
    QStringList expected{QStringLiteral("Example.apf"), QStringLiteral("sub")};
    if (!ownFile)
        expected << QFileInfo(target).fileName();
    expected.sort();
    // Hidden entries are included, so a hidden leftover file would also be caught.
    QCOMPARE(QDir(m_dir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

void TestProfileSaving::saveAsFailureWritesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("diskFull");
    // The target's parent folder does not exist.
    QTest::newRow("folder missing") << "no such folder/Copy.apf" << false;
    // The target is an existing folder, not a file.
    QTest::newRow("target is a folder") << "sub" << false;
    // With a full disk, neither a new file nor an existing one may be left changed.
    QTest::newRow("disk full, new file") << "Copy.apf" << true;
    QTest::newRow("disk full, existing file") << "Other.apf" << true;
}

void TestProfileSaving::saveAsFailureWritesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, diskFull);
    const QString source = path(QStringLiteral("Example.apf"));
    QVERIFY(QFile::copy(ProfileFiles::ExamplePath(), source));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    const QByteArray other("[Main]\r\nPara=0\r\n");
    QVERIFY(ProfileFiles::Write(path(QStringLiteral("Other.apf")), other));
    // The listing is taken before the save so it can be compared after the failure.
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
    target = path(target);

    std::optional<Result<ProfileSave>> result;
    {
        // The limit exists only in disk-full rows and ends with this block.
        std::optional<FileSizeLimit> limit;
        if (diskFull) {
            limit.emplace(SmallFileBytes);
            if (!limit->Active())
                QSKIP("no file size limit on this system");
        }
        result = SaveProfileAs(source, target, exampleEdited());
    }
    QCOMPARE(outcomeOf(*result), Outcome::Failed);
    QVERIFY2(result->error().contains(QDir::toNativeSeparators(target)),
             qPrintable(result->error()));
    // No new file and no leftover appears in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    QCOMPARE(contents(source), exampleText());
    // "Other.apf" is unchanged, even in the row where it was the target.
    QCOMPARE(contents(path(QStringLiteral("Other.apf"))), other);
}

void TestProfileSaving::saveAsWithoutSource()
{
    const QString target = path(QStringLiteral("Copy.apf"));
    const Result<ProfileSave> result =
        SaveProfileAs(path(QStringLiteral("Gone.apf")), target, exampleEdited());
    QCOMPARE(outcomeOf(result), Outcome::Missing);
    QVERIFY(!QFileInfo::exists(target));
}

// QTEST_GUILESS_MAIN runs with a non-GUI application object, since no widgets are used here.
QTEST_GUILESS_MAIN(TestProfileSaving)
#include "test_profile_saving.moc"
