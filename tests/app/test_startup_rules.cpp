/*
 * Checks the startup rules. It covers the list of input extensions and the file-dialog masks and
 * filters built from that list. It covers which paths count as supported files and how
 * command-line arguments become paths, either directly or read from a list file. It also checks
 * how a folder gets its trailing separator and how the window title, welcome name and help file
 * are formed. Each test builds literal inputs, calls one function and compares the result with
 * exact expected text, so any change in order or punctuation shows up as a failure.
 */
#include "app/CommandLinePaths.h"
#include "app/InputTypes.h"
#include "app/Paths.h"
#include "app/ProgramInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestStartupRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputMaskAndFilter();
    void nameFiltersForTheDialog();
    void isSupportedFile_data();
    void isSupportedFile();
    void commandLinePaths_data();
    void commandLinePaths();
    void unreadableListFileGivesNoPaths();
    void ensureTrailingSeparator_data();
    void ensureTrailingSeparator();
    void titleAndWelcomeName();
};

void TestStartupRules::inputMaskAndFilter()
{
    const QStringList exts = InputTypes::InputExts();
    // The eight of old first, in their order, then the newer containers.
    QCOMPARE(exts,
             QStringList({".avi", ".mpg", ".mpeg", ".mp4", ".wmv", ".mov", ".vob", ".asf", ".mkv",
                          ".webm", ".m4v", ".3gp", ".flv", ".ogv", ".ts", ".mts", ".m2ts", ".dv"}));
    // The mask puts "*" before each extension and ";" after it, including the last one, so the
    // string ends with a semicolon.
    QCOMPARE(InputTypes::InputMask(exts),
             QStringLiteral("*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;*.mkv;*.webm;*.m4v;"
                            "*.3gp;*.flv;*.ogv;*.ts;*.mts;*.m2ts;*.dv;"));
    const QStringList eight{".avi", ".mpg", ".mpeg", ".mp4", ".wmv", ".mov", ".vob", ".asf"};
    // The filter alternates a label and a pattern with "|". The first entry is "All Support Files"
    // with no space before its parenthesis. Then comes one upper-cased entry per extension, in
    // list order, and the fixed "All Files (*.*)|*.*" comes last.
    QCOMPARE(InputTypes::OpenDialogFilter(eight),
             QStringLiteral(
                 "All Support Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;)|*.avi;*.mpg;"
                 "*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;|AVI Files (*.avi)|*.avi|MPG Files "
                 "(*.mpg)|*.mpg|MPEG Files (*.mpeg)|*.mpeg|MP4 Files (*.mp4)|*.mp4|WMV Files "
                 "(*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|ASF Files "
                 "(*.asf)|*.asf|All Files (*.*)|*.*"));
    // With the full list only the tail is checked: the last two extensions still come just before
    // the catch-all entry.
    QVERIFY(InputTypes::OpenDialogFilter(exts).endsWith(
        QStringLiteral("|M2TS Files (*.m2ts)|*.m2ts|DV Files (*.dv)|*.dv|All Files (*.*)|*.*")));
}

void TestStartupRules::nameFiltersForTheDialog()
{
    // NameFilters turns the pipe-separated dialog filter into Qt name filters. It keeps one entry
    // per label, adds a space before the parenthesis, turns ";" into spaces and turns "*.*" into
    // "*".
    const QStringList filters =
        InputTypes::NameFilters(InputTypes::OpenDialogFilter(InputTypes::InputExts()));
    // 20 = one all-supported entry + 18 extensions + one all-files entry.
    QCOMPARE(filters.size(), 20);
    QCOMPARE(filters.first(), QStringLiteral("All Support Files (*.avi *.mpg *.mpeg *.mp4 *.wmv "
                                             "*.mov *.vob *.asf *.mkv *.webm *.m4v *.3gp *.flv "
                                             "*.ogv *.ts *.mts *.m2ts *.dv)"));
    // Index 0 is the all-supported entry, so index 3 is the third extension: avi 1, mpg 2, mpeg 3.
    QCOMPARE(filters[3], QStringLiteral("MPEG Files (*.mpeg)"));
    // ".3gp" is the twelfth extension (list index 11), which puts it at filter index 12.
    QCOMPARE(filters[12], QStringLiteral("3GP Files (*.3gp)"));
    QCOMPARE(filters.last(), QStringLiteral("All Files (*)"));
}

// Only the final suffix decides, and letter case is ignored. A shorter extension that merely
// begins a listed one ("m2t" against "m2ts") does not match, and neither does a name with no dot.
void TestStartupRules::isSupportedFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("supported");
    QTest::newRow("upper case") << "/V/CLIP.AVI" << true;
    QTest::newRow("mpeg") << "/v/a.mpeg" << true;
    QTest::newRow("last extension counts") << "/v/clip.part1.avi" << true;
    QTest::newRow("flv") << "/v/clip.flv" << true;
    QTest::newRow("mkv") << "/v/clip.mkv" << true;
    QTest::newRow("a camcorder's DV") << "/v/tape 1.DV" << true;
    QTest::newRow("camera's M2TS") << "/v/00001.M2TS" << true;
    QTest::newRow("RealMedia") << "/v/clip.rm" << false;
    QTest::newRow("a part of a newer extension") << "/v/clip.m2t" << false;
    QTest::newRow("avi not at the end") << "/v/clip.avi.txt" << false;
    QTest::newRow("no extension") << "/v/avi" << false;
}

void TestStartupRules::isSupportedFile()
{
    QFETCH(QString, path);
    QFETCH(bool, supported);
    QCOMPARE(InputTypes::IsSupportedFile(path, InputTypes::InputExts()), supported);
}

void TestStartupRules::commandLinePaths_data()
{
    QTest::addColumn<QByteArray>("listFile");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("paths");

    // Without a list file, every argument is a path, kept in the order given and unchanged.
    QTest::newRow("no arguments") << QByteArray() << QStringList{} << QStringList{};
    QTest::newRow("plain arguments in order")
        << QByteArray() << QStringList{"/v/b.avi", "/v", "/v/a b.mp4"}
        << QStringList{"/v/b.avi", "/v", "/v/a b.mp4"};
    QTest::newRow("list file, further arguments ignored, blank lines skipped")
        << QByteArray("/v/one.avi\r\n\r\n/v/two words.mpg\n   \n/v/\xe6\x97\xa5.mp4")
        << QStringList{"<list>", "/v/ignored.avi"}
        << QStringList{"/v/one.avi", "/v/two words.mpg", "/v/\u65e5.mp4"};
    // A line holding only non-ASCII blank characters is dropped too. A kept line is not trimmed,
    // so its leading tab and trailing space stay.
    QTest::newRow("lines blank beyond ASCII skipped")
        << QByteArray("\xc2\x85\n\xc2\xa0 \xc2\xa0\n\t/v/ a.avi \n") << QStringList{"<list>"}
        << QStringList{"\t/v/ a.avi "};
}

void TestStartupRules::commandLinePaths()
{
    QFETCH(QByteArray, listFile);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, paths);
    // The directory and the list file inside it are removed when the test ends. A row with no
    // "<list>" argument writes an empty file that is never read.
    QTemporaryDir dir;
    // The extension test ignores letter case.
    const QString listPath = dir.filePath(QStringLiteral("JOBS.TMP"));
    QFile file(listPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(listFile);
    file.close();
    // The temporary path is not known when the rows are built, so each "<list>" placeholder is
    // swapped for it here.
    arguments.replaceInStrings(QStringLiteral("<list>"), listPath);

    const Result<CommandLinePaths> result = CommandLinePaths::FromArguments(arguments);
    QVERIFY(result.ok());
    QCOMPARE(result.value().paths, paths);
    // A success carries no error text.
    QVERIFY(result.error().isEmpty());
}

void TestStartupRules::unreadableListFileGivesNoPaths()
{
    // The first argument names a list file that cannot be opened, and that fails the whole call.
    // The following "/v/a.avi" is not kept as a fallback, so both path lists come back empty.
    const Result<CommandLinePaths> result =
        CommandLinePaths::FromArguments({QStringLiteral("/nonexistent/jobs.tmp"), "/v/a.avi"});
    QVERIFY(!result.ok());
    QVERIFY(result.value().paths.isEmpty());
    QVERIFY(result.value().unnamable.isEmpty());
    QVERIFY(result.error().contains(QStringLiteral("/nonexistent/jobs.tmp")));
}

void TestStartupRules::ensureTrailingSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // A separator is appended only when the path lacks one, so the root stays "/".
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("without") << "/opt/korvel"
                             << "/opt/korvel/";
    QTest::newRow("with") << "/opt/korvel/"
                          << "/opt/korvel/";
}

void TestStartupRules::ensureTrailingSeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(EnsureTrailingSeparator(path), expected);
}

void TestStartupRules::titleAndWelcomeName()
{
    // The help file is the program folder plus a fixed file name, so the folder is passed with its
    // separator.
    ProgramInfo info = ProgramInfo::ForProgramDir(QStringLiteral("/opt/korvel/"));
    // MainTitle puts "V" and the given version after a fixed title.
    QCOMPARE(info.MainTitle(QStringLiteral("3.0")),
             QStringLiteral("Korvel WMV Video Converter V3.0"));
    QCOMPARE(info.WelcomeName(), QStringLiteral("WMV Video Converter"));
    QCOMPARE(info.helpFile, QStringLiteral("/opt/korvel/Velunor.chm"));
    // programName is a public field, and once it is set WelcomeName returns it instead of the
    // default.
    info.programName = QStringLiteral("Converter");
    QCOMPARE(info.WelcomeName(), QStringLiteral("Converter"));
}

// Runs the tests under a QCoreApplication, with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestStartupRules)
#include "test_startup_rules.moc"
