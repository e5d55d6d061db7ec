/*
 * Tests the two forms of an encoder command. Each form carries a text, with paths quoted and the
 * profile's pieces spliced in, and an argument list in which each path is one argument left
 * unchanged. The tests also check SplitWindowsArguments, which turns a text into arguments by the
 * Windows command-line rules for blanks, quotes and backslashes. Conversion builds its list from
 * "-y" when replacing, then "-i", the input, the split profile and trim texts, and the output.
 */
#include "process/EncoderProcess.h"
#include "process/WindowsCommandLine.h"

#include <QtTest>

class TestEncoderCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void probe_data();
    void probe();
    void conversion_data();
    void conversion();
    void windowsSplitting_data();
    void windowsSplitting();
};

void TestEncoderCommand::probe_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("plain") << QStringLiteral("/v/clip.avi");
    QTest::newRow("blanks and quotes") << QStringLiteral("/v/my \"best\" clip .avi");
    QTest::newRow("leading dash") << QStringLiteral("-clip.avi");
    QTest::newRow("accents and CJK") << QStringLiteral("/v/Été à Noël – 東京 ビデオ.mp4");
    // Backslashes before a quote reach both forms unchanged; nothing is escaped for either.
    QTest::newRow("backslashes before a quote") << QStringLiteral("/v/a\\\\\" b\\.avi");
}

void TestEncoderCommand::probe()
{
    QFETCH(QString, path);

    const EncoderCommand command = EncoderCommand::Probe(path);

    // The text wraps the path in quotes without escaping quotes inside it, while the argument list
    // carries the path untouched.
    QCOMPARE(command.text, QStringLiteral(" -i \"") + path + QLatin1Char('"'));
    QCOMPARE(command.arguments, (QStringList{QStringLiteral("-i"), path}));
}

void TestEncoderCommand::conversion_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("argumentText");
    QTest::addColumn<QString>("trimText");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("middle");
    QTest::addColumn<bool>("replace");

    QTest::newRow("profile and trim")
        << QStringLiteral("/v/in.avi") << QStringLiteral(" -vcodec mpeg4 -b 800k -s 320x240")
        << QStringLiteral(" -ss 00:00:10 -t 50") << QStringLiteral("/o/in.mp4")
        << QStringList{"-vcodec", "mpeg4", "-b",       "800k", "-s",
                       "320x240", "-ss",   "00:00:10", "-t",   "50"}
        << true;
    QTest::newRow("no arguments, no trim") << QStringLiteral("/v/in.avi") << QString() << QString()
                                           << QStringLiteral("/o/out.avi") << QStringList() << true;
    // An input starting with "-" stays a value of -i, and mixed blanks and tabs in the profile
    // still split into single tokens.
    QTest::newRow("paths with blanks, quotes, dash, accents and CJK")
        << QStringLiteral("-in \"1\" é 東京.avi") << QStringLiteral(" -acodec  mp3\t-ar 44100")
        << QStringLiteral(" -t 12") << QStringLiteral("/o/out \"1\" ü 東京.mp4")
        << QStringList{"-acodec", "mp3", "-ar", "44100", "-t", "12"} << true;
    // Quotes in the profile group a value with a blank inside it, and they are dropped from the
    // argument.
    QTest::newRow("quoted value in the profile")
        << QStringLiteral("/v/in.avi") << QStringLiteral(" -metadata \"title=My Clip\" -an")
        << QString() << QStringLiteral("/o/out.avi")
        << QStringList{"-metadata", "title=My Clip", "-an"} << true;
    // Without -y the encoder never replaces a file.
    QTest::newRow("no replacing") << QStringLiteral("/v/in.avi") << QStringLiteral(" -an")
                                  << QString() << QStringLiteral("/o/out.avi") << QStringList{"-an"}
                                  << false;
}

void TestEncoderCommand::conversion()
{
    QFETCH(QString, input);
    QFETCH(QString, argumentText);
    QFETCH(QString, trimText);
    QFETCH(QString, output);
    QFETCH(QStringList, middle);
    QFETCH(bool, replace);

    const EncoderCommand command =
        EncoderCommand::Conversion(input, argumentText, trimText, output, replace);

    // The text is the pieces joined in order, each piece bringing its own leading blank.
    const QString y = replace ? QStringLiteral(" -y") : QString();
    QCOMPARE(command.text, y + QStringLiteral(" -i \"") + input + QLatin1Char('"') + argumentText +
                               trimText + QStringLiteral(" \"") + output + QLatin1Char('"'));
    QCOMPARE(command.arguments, (replace ? QStringList{QStringLiteral("-y")} : QStringList())
                                    << QStringLiteral("-i") << input << middle << output);
}

void TestEncoderCommand::windowsSplitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << QStringList();
    QTest::newRow("runs of blanks and tabs")
        << QStringLiteral("  -b\t 800k   -r 25 ") << QStringList{"-b", "800k", "-r", "25"};
    QTest::newRow("quotes group and vanish")
        << QStringLiteral("-vf \"scale=320:240, hflip\" x\"y z\"w")
        << QStringList{"-vf", "scale=320:240, hflip", "xy zw"};
    // A pair of quotes with nothing between them still gives an argument, an empty one.
    QTest::newRow("empty quotes are an argument")
        << QStringLiteral("a \"\" b") << QStringList{"a", "", "b"};
    QTest::newRow("backslashes without a quote stay")
        << QStringLiteral("C:\\dir\\\\x \\\\server\\share")
        << QStringList{"C:\\dir\\\\x", "\\\\server\\share"};
    // In a\"b one backslash escapes the quote, giving a"b; in \\\"c three backslashes give one
    // backslash plus a literal quote, giving \"c.
    QTest::newRow("odd backslashes escape a quote")
        << QStringLiteral("a\\\"b \\\\\\\"c") << QStringList{"a\"b", "\\\"c"};
    // Two backslashes before a quote become one and the quote closes the group, giving a\; four
    // become two and the quote opens a group, giving \\c d.
    QTest::newRow("even backslashes before a quote halve and group")
        << QStringLiteral("\"a\\\\\" b \\\\\\\\\"c d\"") << QStringList{"a\\", "b", "\\\\c d"};
    QTest::newRow("three quotes in an unquoted text give one")
        << QStringLiteral("three\"\"\"quotes next") << QStringList{"three\"quotes", "next"};
    // In "a""b c" d the doubled quote gives one quote and ends quoting, so the blank then splits:
    // a"b, and then c followed by a quoted " d" gives "c d".
    QTest::newRow("two quotes inside quotes: one quote, quoting ends")
        << QStringLiteral("\"a\"\"b c\" d") << QStringList{"a\"b", "c d"};
    QTest::newRow("unclosed quote runs to the end")
        << QStringLiteral("-metadata \"title=a b") << QStringList{"-metadata", "title=a b"};
}

void TestEncoderCommand::windowsSplitting()
{
    QFETCH(QString, text);
    // QTEST compares the split against the row's "arguments" column, fetched by name.
    QTEST(SplitWindowsArguments(text), "arguments");
}

QTEST_GUILESS_MAIN(TestEncoderCommand)
#include "test_encoder_command.moc"
