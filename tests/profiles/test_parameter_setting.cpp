/*
 * Tests ApplyParameterSetting, which changes EditorValues from a parameter name and a value and
 * returns an error text, or an empty string on success. ProfileArgumentText then builds the
 * arguments from the profile and those values. Every row starts from the example profile's values
 * as shown after loading. A rejected setting must leave the values unchanged, so its arguments
 * equal the untouched ones.
 */
#include "ProfileFiles.h"
#include "profiles/ParameterSetting.h"

#include <QtTest>

class TestParameterSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownAfterLoad();
    void settings_data();
    void settings();
};

void TestParameterSetting::shownAfterLoad()
{
    const ProfileReadResult read = ReadProfile(ProfileFiles::ExamplePath());
    QVERIFY(read.ok());
    const EditorValues shown = EditorValues::ShownAfterLoad(read.profile);
    // These are the example profile's loaded values, which the other tests start from.
    QCOMPARE(shown.Value(ParameterSort::Video, QStringLiteral("Video Codec")),
             QStringLiteral("Codec A"));
    QCOMPARE(shown.Value(ParameterSort::Video, QStringLiteral("Bit Rate")), QStringLiteral("800k"));
    QCOMPARE(shown.Value(ParameterSort::Audio, QStringLiteral("Disable Audio")),
             QStringLiteral("No"));
    QCOMPARE(shown.Value(ParameterSort::Advanced, QStringLiteral("Bit Exact Algorithms")),
             QStringLiteral("On"));
    QCOMPARE(ProfileArgumentText(read.profile, shown),
             QStringLiteral(" -vcod codeca -vrate 800k -exact "));
}

void TestParameterSetting::settings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("args");
    // This is what a rejected setting must leave, the same text that shownAfterLoad expects.
    const QString unchanged = QStringLiteral(" -vcod codeca -vrate 800k -exact ");
    QTest::newRow("a choice by its caption") << "Video Codec"
                                             << "Codec B"
                                             << ""
                                             << " -vcod codecb -vrate 800k -exact ";
    // The parameter name and the caption are both matched ignoring case.
    QTest::newRow("name and caption in other case") << "video codec"
                                                    << "CODEC b"
                                                    << ""
                                                    << " -vcod codecb -vrate 800k -exact ";
    // "yes" selects the caption "Yes" and adds "-amute" followed by a doubled space.
    QTest::newRow("a choice that passes the switch alone")
        << "Disable Audio"
        << "yes"
        << ""
        << " -vcod codeca -vrate 800k -amute  -exact ";
    QTest::newRow("free text") << "Bit Rate"
                               << "1200k"
                               << ""
                               << " -vcod codeca -vrate 1200k -exact ";
    // An erased free value drops "-vrate" entirely instead of passing an empty value.
    QTest::newRow("free text erased") << "bit rate"
                                      << ""
                                      << ""
                                      << " -vcod codeca -exact ";
    // The error lists every choice in profile order, each in quotes.
    QTest::newRow("no such choice")
        << "Video Codec"
        << "Codec C"
        << "parameter \"Video Codec\" has no choice \"Codec C\"; its choices are "
           "\"Codec A\", \"Codec B\""
        << unchanged;
    QTest::newRow("no such parameter") << "Colour"
                                       << "red"
                                       << "the profile has no parameter \"Colour\"" << unchanged;
    // A fixed parameter rejects any value, even one that would otherwise be valid.
    QTest::newRow("fixed parameter")
        << "Bit Exact Algorithms"
        << "Off"
        << "parameter \"Bit Exact Algorithms\" is fixed by the profile" << unchanged;
}

void TestParameterSetting::settings()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QFETCH(QString, args);
    const ProfileReadResult read = ReadProfile(ProfileFiles::ExamplePath());
    QVERIFY(read.ok());
    EditorValues shown = EditorValues::ShownAfterLoad(read.profile);
    // An empty expected error means the setting must be accepted.
    QCOMPARE(ApplyParameterSetting(read.profile, shown, name, value), error);
    QCOMPARE(ProfileArgumentText(read.profile, shown), args);
}

QTEST_GUILESS_MAIN(TestParameterSetting)
#include "test_parameter_setting.moc"
