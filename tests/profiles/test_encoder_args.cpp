/*
 * Tests how a profile file and the values shown in its editors become encoder argument text
 * through ArgumentTextOfFile. Most tests read the profile with ReadProfile and build EditorValues
 * with the local shownValues helper, whose overrides act like user edits. Then ArgumentTextOfFile
 * reads the same path again and its result is compared with the exact expected string. Other tests
 * check how EditorValues finds keys when letters differ in case, that a missing file gives empty
 * arguments without an error, and that a malformed file gives an error naming the parameter.
 */
#include "ProfileFiles.h"
#include "profiles/EncoderArgs.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the editors show right after the profile was loaded, changed by
// overrides: "Name=Value" sets a row's value, "Name" alone removes the row.
EditorValues shownValues(const Profile &profile, const QStringList &overrides)
{
    // Rows are added in the profile's parameter order, and each keeps its own sort.
    EditorValues values;
    for (const ProfileParameter &p : profile.parameters) {
        QString shown = p.shownValue();
        bool hasRow = true;
        // Every override is checked in turn, so a later override for the same name wins. A later
        // "Name=Value" also brings back a row that an earlier bare "Name" removed.
        for (const QString &change : overrides) {
            // For a bare "Name", indexOf gives -1, and left(-1) returns the whole string, so the
            // name still matches. The match is exact, including case.
            const qsizetype equals = change.indexOf(u'=');
            if (change.left(equals) != p.name)
                continue;
            hasRow = equals >= 0;
            // "Bit Rate=" gives equals 8, left(8) "Bit Rate" and mid(9) "", which is an erased
            // value and not a missing row.
            shown = change.mid(equals + 1);
        }
        if (hasRow)
            values.Add(p.sort, p.name, shown);
    }
    return values;
}

} // namespace

class TestEncoderArgs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample_data();
    void workedExample();
    void rules_data();
    void rules();
    void lookupIgnoresCaseOfKeys();
    void missingProfileGivesNoArguments();
    void malformedProfileIsAnError();
};

void TestEncoderArgs::workedExample_data()
{
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("args");

    // The spacing in every expected string is exact, including the leading and trailing blanks, so
    // any change to how the parts are joined shows up here.
    QTest::newRow("untouched") << QStringList()
                               << QStringLiteral(" -vcod codeca -vrate 800k -exact ");
    QTest::newRow("codec B, 640x480, mute")
        << QStringList{QStringLiteral("Video Codec=Codec B"), QStringLiteral("Video Size=640x480"),
                       QStringLiteral("Disable Audio=Yes")}
        << QStringLiteral(" -vcod codecb -vsize 640x480 -vrate 800k -amute  -exact ");
    QTest::newRow("custom size is not a caption")
        << QStringList{QStringLiteral("Video Size=720x576")}
        << QStringLiteral(" -vcod codeca -vsize 720x576 -vrate 800k -exact ");
    // "CODEC b" still selects the value of the caption "Codec B".
    QTest::newRow("caption matched ignoring case")
        << QStringList{QStringLiteral("Video Codec=CODEC b")}
        << QStringLiteral(" -vcod codecb -vrate 800k -exact ");
    QTest::newRow("erased free value left out")
        << QStringList{QStringLiteral("Bit Rate=")} << QStringLiteral(" -vcod codeca -exact ");
    // Two blanks are a real value, so "-vrate" is kept and followed by them.
    QTest::newRow("blanks are a value") << QStringList{QStringLiteral("Bit Rate=  ")}
                                        << QStringLiteral(" -vcod codeca -vrate    -exact ");
    QTest::newRow("fixed value whatever is shown")
        << QStringList{QStringLiteral("Bit Exact Algorithms=Off")}
        << QStringLiteral(" -vcod codeca -vrate 800k -exact ");
    // Without a row, the codec switch drops out entirely. Compare "missing row maps to the empty
    // caption" in rules_data, where a profile with an empty caption still passes a value.
    QTest::newRow("pick without a row")
        << QStringList{QStringLiteral("Video Codec")} << QStringLiteral(" -vrate 800k -exact ");
    QTest::newRow("free without a row")
        << QStringList{QStringLiteral("Bit Rate")} << QStringLiteral(" -vcod codeca -exact ");
}

void TestEncoderArgs::workedExample()
{
    QFETCH(QStringList, overrides);
    QFETCH(QString, args);
    // The profile is read here only to build the shown values, because ArgumentTextOfFile opens
    // the file again by itself.
    const ProfileReadResult read = ReadProfile(ProfileFiles::ExamplePath());
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Result<QString> result =
        ArgumentTextOfFile(ProfileFiles::ExamplePath(), shownValues(read.profile, overrides));
    QVERIFY(result.ok());
    QCOMPARE(result.value(), args);
}

void TestEncoderArgs::rules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("args");

    // With no parameters, the result is an empty string and not a single blank.
    QTest::newRow("no parameters") << QByteArray("[Main]\nPara=0\n") << QStringList() << QString();
    // A has no cmd line, so its caption "x" adds nothing. B is free text (List=0), so its caption
    // "y" is passed after "-b".
    QTest::newRow("empty switch never contributes")
        << QByteArray("[Main]\nPara=2\n0=A\n1=B\n[A]\nSort=1\nList=0\nCaption=x\n"
                      "[B]\nSort=2\ncmd=-b\nList=0\nCaption=y\n")
        << QStringList() << QStringLiteral(" -b y");
    // Caption ",B," begins with an empty caption. A removed row is looked up as "", which matches
    // that caption, so its value "none" is passed.
    QTest::newRow("missing row maps to the empty caption")
        << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=1\ncmd=-a\nCaption=,B,\nValue=none,b,\n")
        << QStringList{QStringLiteral("A")} << QStringLiteral(" -a none");
    // Index=1 shows "X". Matching ignores case and takes the first equal caption, "x", so the
    // value is 1, not 2.
    QTest::newRow("first of two captions equal ignoring case")
        << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=1\ncmd=-a\nCaption=x,X,\nValue=1,2,\n"
                      "Index=1\n")
        << QStringList() << QStringLiteral(" -a 1");
    // A caption past the end of the value list has no value: no argument.
    QTest::newRow("caption without a value passes nothing")
        << QByteArray("[Main]\nPara=2\n0=Size\n1=B\n[Size]\nSort=1\ncmd=-s\n"
                      "Caption=A,Custom Size,\nValue=a,\nIndex=1\n[B]\nSort=1\ncmd=-b\nList=0\n"
                      "Caption=1k\n")
        << QStringList() << QStringLiteral(" -b 1k");
    // There is no Index line, and the shown caption "A" has a value even though the caption list
    // is longer than the value list.
    QTest::newRow("caption with a value in a longer caption list")
        << QByteArray("[Main]\nPara=1\n0=Size\n[Size]\nSort=1\ncmd=-s\n"
                      "Caption=A,Custom Size,\nValue=a,\n")
        << QStringList() << QStringLiteral(" -s a");
    // A fixed free value is passed whole: the comma and the blank are not split or trimmed.
    QTest::newRow("value with blanks unchanged")
        << QByteArray("[Main]\nPara=1\n0=A\n[A]\nSort=3\ncmd=-vf\nReadOnly=1\nList=0\n"
                      "Value=scale=320:240, hflip\n")
        << QStringList() << QStringLiteral(" -vf scale=320:240, hflip");
}

void TestEncoderArgs::rules()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, overrides);
    QFETCH(QString, args);
    // The directory and the profile written into it are deleted when this function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.apf"));
    QVERIFY(ProfileFiles::Write(path, text));
    const ProfileReadResult read = ReadProfile(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Result<QString> result = ArgumentTextOfFile(path, shownValues(read.profile, overrides));
    QVERIFY(result.ok());
    QCOMPARE(result.value(), args);
}

void TestEncoderArgs::lookupIgnoresCaseOfKeys()
{
    EditorValues values;
    // Two keys that are equal ignoring case are added under Video. The read below shows that the
    // first one added answers.
    values.Add(ParameterSort::Video, QStringLiteral("video CODEC"), QStringLiteral("Codec B"));
    values.Add(ParameterSort::Video, QStringLiteral("Video Codec"), QStringLiteral("Codec A"));
    values.Add(ParameterSort::Audio, QStringLiteral("Bit Rate"), QStringLiteral("64k"));
    QCOMPARE(values.Value(ParameterSort::Video, QStringLiteral("Video Codec")),
             QStringLiteral("Codec B"));
    // Only the parameter's own editor counts.
    QCOMPARE(values.Value(ParameterSort::Video, QStringLiteral("Bit Rate")), QString());
    // Letters beyond ASCII fold as well, final sigma included.
    values.Add(ParameterSort::Advanced, QStringLiteral("\u00c4HNLICHKEIT \u03a3"),
               QStringLiteral("1"));
    // "Ä" folds to "ä", and capital sigma matches final sigma.
    QCOMPARE(values.Value(ParameterSort::Advanced, QStringLiteral("\u00e4hnlichkeit \u03c2")),
             QStringLiteral("1"));
    // Folding only changes case: "a" does not match "ä", and "σ" is not found here because the
    // preceding "a" differs.
    QVERIFY(!values.Contains(ParameterSort::Advanced, QStringLiteral("ahnlichkeit \u03c3")));
    // A change goes to the row a read finds.
    QVERIFY(
        values.Set(ParameterSort::Video, QStringLiteral("VIDEO codec"), QStringLiteral("Codec C")));
    QCOMPARE(values.Value(ParameterSort::Video, QStringLiteral("video codec")),
             QStringLiteral("Codec C"));
    // Set returns false when no row exists under that sort, even if the name exists under another
    // sort.
    QVERIFY(!values.Set(ParameterSort::Audio, QStringLiteral("Video Codec"),
                        QStringLiteral("Codec C")));
}

void TestEncoderArgs::missingProfileGivesNoArguments()
{
    QTemporaryDir dir;
    // ".apf" is never created in the fresh directory, so this is a missing file.
    const Result<QString> result =
        ArgumentTextOfFile(dir.filePath(QStringLiteral(".apf")), EditorValues());
    QVERIFY(result.ok());
    QCOMPARE(result.value(), QString());
}

void TestEncoderArgs::malformedProfileIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.apf"));
    QVERIFY(ProfileFiles::Write(path, "[Main]\nPara=1\n0=Size\n[Size]\nSort=1\ncmd=-s\n"
                                      "Caption=A,Custom Size,\nValue=a,,\nIndex=2\n"));
    EditorValues values;
    values.Add(ParameterSort::Video, QStringLiteral("Size"), QStringLiteral("A"));
    const Result<QString> result = ArgumentTextOfFile(path, values);
    QVERIFY(!result.ok());
    QCOMPARE(result.value(), QString());
    QVERIFY2(result.error().contains(QStringLiteral("\"Size\"")), qPrintable(result.error()));
}

QTEST_APPLESS_MAIN(TestEncoderArgs)
#include "test_encoder_args.moc"
