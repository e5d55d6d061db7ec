/*
 * Tests the reading side of the profile format: SplitList, and ReadProfile on INI-style text where
 * [Main] holds Type, the parameter count Para and numbered parameter names, and each parameter has
 * its own section with Sort, List, ReadOnly, Caption, Value and Index. Each profile either comes
 * from ProfileFiles::ExamplePath or is written with ProfileFiles::Write into a temporary folder,
 * and is then read back. Its type and parameters are compared to the expected values.
 * ProfileReadResult carries a status and an error text. The malformed cases check that the text
 * names the file, the parameter in quotes, and the problem.
 */
#include "ProfileFiles.h"
#include "profiles/Profile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestProfileFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitList_data();
    void splitList();
    void workedExample();
    void defaults_data();
    void defaults();
    void missingFile();
    void malformed_data();
    void malformed();
};

void TestProfileFormat::splitList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // SplitList treats every comma as the end of an item, so "A,B" yields only "A" and text after
    // the last comma is dropped.
    QTest::newRow("text after the last comma dropped")
        << QStringLiteral("A,B") << QStringList{QStringLiteral("A")};
    QTest::newRow("comma-terminated")
        << QStringLiteral("A,B,") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
    QTest::newRow("empty first item")
        << QStringLiteral(",A,") << QStringList{QString(), QStringLiteral("A")};
    QTest::newRow("two empty items") << QStringLiteral(",,") << QStringList{QString(), QString()};
    // Items are not trimmed; blanks around them are kept.
    QTest::newRow("blanks kept") << QStringLiteral(" a , b,")
                                 << QStringList{QStringLiteral(" a "), QStringLiteral(" b")};
    // Without a comma no item is ever ended, so the list is empty.
    QTest::newRow("no comma") << QStringLiteral("A") << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestProfileFormat::splitList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitList(text), items);
}

void TestProfileFormat::workedExample()
{
    const ProfileReadResult read = ReadProfile(ProfileFiles::ExamplePath());
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Profile &profile = read.profile;
    QCOMPARE(profile.type, QStringLiteral("mp4"));
    // The parameters keep the order in which [Main] numbers them.
    QCOMPARE(profile.parameters.size(), 5);

    using Kind = ProfileParameter::Kind;
    // Sort 1, 2 and 3 select the video, audio and advanced editors, as test_profile_loading shows.
    // The kind follows List and ReadOnly: a list is Pick, a read-only non-list is Fixed, and any
    // other parameter is Free.
    const struct
    {
        const char *name;
        int sort;
        Kind kind;
        const char *shown;
    } expected[] = {{"Video Codec", 1, Kind::Pick, "Codec A"},
                    {"Video Size", 1, Kind::Pick, "Original Size"},
                    {"Bit Rate", 1, Kind::Free, "800k"},
                    {"Disable Audio", 2, Kind::Pick, "No"},
                    {"Bit Exact Algorithms", 3, Kind::Fixed, "On"}};
    for (int i = 0; i < 5; ++i) {
        const ProfileParameter &p = profile.parameters[i];
        QCOMPARE(p.name, QLatin1String(expected[i].name));
        QCOMPARE(p.sort, expected[i].sort);
        // kind() is derived from the parameter's fields, not stored under a key of its own.
        QCOMPARE(p.kind(), expected[i].kind);
        QCOMPARE(p.shownValue(), QLatin1String(expected[i].shown));
    }
    // The value list ",\," reads as an empty value and a single backslash: the backslash is kept
    // literally and is not treated as an escape.
    QCOMPARE(profile.parameters[3].values(), (QStringList{QString(), QStringLiteral("\\")}));
    // A fixed parameter's value is the single backslash, while its shown value is the caption
    // "On".
    QCOMPARE(profile.parameters[4].value, QStringLiteral("\\"));
}

void TestProfileFormat::defaults_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("parameters");
    QTest::addColumn<QString>("shown"); // of the first parameter

    // With no Type the type defaults to "mp4", and with no Para there are no parameters. Neither
    // case is an error.
    QTest::newRow("no Type, no Para")
        << QByteArray("[Main]\n") << QStringLiteral("mp4") << 0 << QString();
    QTest::newRow("Type avi") << QByteArray("[Main]\nType=avi\nPara=0\n") << QStringLiteral("avi")
                              << 0 << QString();
    // A Para that is not a number counts as zero parameters, so the "0=A" name is never read.
    QTest::newRow("Para not a number")
        << QByteArray("[Main]\nPara=two\n0=A\n") << QStringLiteral("mp4") << 0 << QString();
    // A negative Para also counts as zero rather than making the file malformed.
    QTest::newRow("Para negative")
        << QByteArray("[Main]\nPara=-2\n") << QStringLiteral("mp4") << 0 << QString();
    // List defaults to true and Index to 0.
    QTest::newRow("pick by default") << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=2\n"
                                                   "Caption=x,y,\nValue=1,2,\n")
                                     << QStringLiteral("mp4") << 1 << QStringLiteral("x");
    // A free parameter shows its Caption as written, including the leading blank.
    QTest::newRow("free keeps blanks") << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=1\nList=0\n"
                                                     "Caption= 800k\n")
                                       << QStringLiteral("mp4") << 1 << QStringLiteral(" 800k");
    // Index=2 selects the third caption, "C".
    QTest::newRow("Index selects") << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=3\n"
                                                 "Caption=A,B,C,\nValue=a,b,c,\nIndex=2\n")
                                   << QStringLiteral("mp4") << 1 << QStringLiteral("C");
    // Index defaults to 0, so the empty first caption is selected and the shown value is empty.
    QTest::newRow("empty caption selectable") << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=1\n"
                                                            "Caption=,A,\nValue=x,y,\n")
                                              << QStringLiteral("mp4") << 1 << QString();
    // Such files exist: "Custom Size" last, without a value of its own.
    QTest::newRow("more captions than values, the extra one selected")
        << QByteArray("[Main]\nPara=1\n0=Video Size\n[Video Size]\nSort=1\n"
                      "Caption=Original Size,320x240,Custom Size,\nValue=,320x240,\nIndex=2\n")
        << QStringLiteral("mp4") << 1 << QStringLiteral("Custom Size");
}

void TestProfileFormat::defaults()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, type);
    QFETCH(int, parameters);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.apf"));
    // The bytes are written exactly as given, with "\n" line ends.
    QVERIFY(ProfileFiles::Write(path, text));
    const ProfileReadResult read = ReadProfile(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.profile.type, type);
    QCOMPARE(read.profile.parameters.size(), parameters);
    // shownValue is only checked when a first parameter exists.
    if (parameters > 0)
        QCOMPARE(read.profile.parameters[0].shownValue(), shown);
}

void TestProfileFormat::missingFile()
{
    QTemporaryDir dir;
    // A missing file gives the status Missing, not Malformed.
    QCOMPARE(ReadProfile(dir.filePath(QStringLiteral("none.apf"))).status,
             ProfileReadResult::Status::Missing);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d.apf")));
    // A folder with a profile's name is also reported as Missing.
    QCOMPARE(ReadProfile(dir.filePath(QStringLiteral("d.apf"))).status,
             ProfileReadResult::Status::Missing);
}

void TestProfileFormat::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("problem");

    // The head declares two parameters and makes "Good" a valid free one, so each row breaks only
    // "Bad" and the error must name that parameter.
    const QByteArray head("[Main]\nPara=2\n0=Good\n1=Bad\n[Good]\nSort=1\nList=0\nCaption=x\n");
    // Three captions allow indices 0 to 2, so Index=3 is out of range and the message quotes the
    // number.
    QTest::newRow("Index past the captions")
        << head + "[Bad]\nSort=1\nCaption=A,B,C,\nValue=a,b,c,\nIndex=3\n"
        << QStringLiteral("Bad") << QStringLiteral("\"Index\" is 3");
    QTest::newRow("negative Index") << head + "[Bad]\nSort=1\nCaption=A,\nValue=a,\nIndex=-1\n"
                                    << QStringLiteral("Bad") << QStringLiteral("\"Index\" is -1");
    // A list parameter with no Caption has zero items, which is an error.
    QTest::newRow("empty caption list") << head + "[Bad]\nSort=2\nList=1\n"
                                        << QStringLiteral("Bad") << QStringLiteral("0 item(s)");
    // Sort must be 1, 2 or 3. Both 4 and 0 are rejected, and the text is quoted as read.
    QTest::newRow("Sort 4") << head + "[Bad]\nSort=4\nList=0\n"
                            << QStringLiteral("Bad") << QStringLiteral("\"Sort\" is \"4\"");
    QTest::newRow("Sort 0") << head + "[Bad]\nSort=0\nList=0\n"
                            << QStringLiteral("Bad") << QStringLiteral("\"Sort\" is \"0\"");
    QTest::newRow("Sort missing") << head + "[Bad]\nList=0\n"
                                  << QStringLiteral("Bad") << QStringLiteral("\"Sort\" is missing");
    // Parameter names are compared ignoring case, so "GOOD" repeats "Good", and the error names
    // the second spelling.
    QTest::newRow("name used twice in other case")
        << QByteArray("[Main]\nPara=2\n0=Good\n1=GOOD\n[Good]\nSort=1\nList=0\n")
        << QStringLiteral("GOOD") << QStringLiteral("used twice");
    // Para=2 but only "0=" is given; the missing name is reported by its index, and there is no
    // name to quote, so the parameter column is empty.
    QTest::newRow("name missing") << QByteArray("[Main]\nPara=2\n0=Good\n[Good]\nSort=1\nList=0\n")
                                  << QString() << QStringLiteral("no name for parameter 1");
    // A Type containing a folder separator is rejected.
    QTest::newRow("Type names a folder") << QByteArray("[Main]\nType=mp4/../../x\nPara=0\n")
                                         << QString() << QStringLiteral("folder separator");
}

void TestProfileFormat::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, parameter);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Broken.apf"));
    QVERIFY(ProfileFiles::Write(path, text));
    const ProfileReadResult read = ReadProfile(path);
    QCOMPARE(read.status, ProfileReadResult::Status::Malformed);
    // The path in the message uses native separators.
    QVERIFY2(read.error.contains(QDir::toNativeSeparators(path)), qPrintable(read.error));
    // Rows that name a parameter expect it in double quotes.
    if (!parameter.isEmpty())
        QVERIFY2(read.error.contains(u'"' + parameter + u'"'), qPrintable(read.error));
    QVERIFY2(read.error.contains(problem), qPrintable(read.error));
}

QTEST_APPLESS_MAIN(TestProfileFormat)
#include "test_profile_format.moc"
