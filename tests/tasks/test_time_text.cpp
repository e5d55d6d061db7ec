/*
 * Checks the two time text converters: TimeTextToSeconds reads "hours:minutes:seconds" text into
 * seconds or yields nothing for text it refuses, and SecondsToTimeText writes seconds back as such
 * text to the tenth. Every text the writer produces is read back again, so the pair must agree in
 * both directions.
 */
#include "tasks/TimeText.h"

#include <QtTest>

#include <cmath>
#include <optional>

// Lets std::optional<double> serve as a column type in the data-driven rows.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// An empty optional, the expected result for text that is not a time.
const std::optional<double> NoTime;

} // namespace

class TestTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textToSeconds_data();
    void textToSeconds();
    void secondsToText_data();
    void secondsToText();
};

void TestTimeText::textToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("seconds"); // nothing: no time

    QTest::newRow("zero with tenths") << "00:00:00.0" << std::optional(0.0);
    // 1 hour, 2 minutes and 3.5 seconds: 3600 + 120 + 3.5 = 3723.5.
    QTest::newRow("all parts") << "01:02:03.5" << std::optional(3723.5);
    QTest::newRow("single figures") << "1:2:3" << std::optional(3723.0);
    QTest::newRow("as the encoder prints it") << "00:01:23.45" << std::optional(83.45);
    // Parts above 59 are added as they stand: 75 × 60 + 90 = 4590.
    QTest::newRow("parts beyond 59") << "00:75:90" << std::optional(4590.0);
    // A sign applies only to its own part: -1 hour gives -3600.
    QTest::newRow("negative hours") << "-1:00:00" << std::optional(-3600.0);
    QTest::newRow("plus sign") << "+1:00:00" << std::optional(3600.0);
    QTest::newRow("negative seconds") << "00:00:-5" << std::optional(-5.0);
    // Minus one second is a time like any other, not the mark of no time.
    QTest::newRow("minus one second") << "00:00:-01" << std::optional(-1.0);
    // Only the hours are negative here: -3600 + 59 × 60 + 59 = -1.
    QTest::newRow("minus one second across the parts") << "-1:59:59" << std::optional(-1.0);
    // 700000 × 3600 = 2520000000, which is past the 32-bit signed range, so the hours must be
    // multiplied in a wider type.
    QTest::newRow("hours wider than 32 bits once multiplied")
        << "700000:00:00" << std::optional(2520000000.0);

    // The refused forms that follow: other than three parts, seconds without a leading digit, a
    // fraction outside the seconds, a comma or an exponent, and any blank.
    QTest::newRow("two parts") << "12:34" << NoTime;
    QTest::newRow("seconds begin with a dot") << "00:00:.5" << NoTime;
    QTest::newRow("a third colon") << "00:00:5:1" << NoTime;
    QTest::newRow("letters") << "a:b:c" << NoTime;
    QTest::newRow("empty") << "" << NoTime;
    QTest::newRow("empty hours") << ":00:05" << NoTime;
    QTest::newRow("fraction in the minutes") << "00:1.5:00" << NoTime;
    QTest::newRow("decimal comma") << "00:00:05,5" << NoTime;
    QTest::newRow("exponent") << "00:00:1e2" << NoTime;
    QTest::newRow("leading blank") << " 00:00:05" << NoTime;
    QTest::newRow("trailing blank") << "00:00:05 " << NoTime;
    // 2147483648 is one more than the largest 32-bit signed value, so these hours are refused.
    QTest::newRow("hours beyond 32 bits") << "2147483648:00:00" << NoTime;
    // 2147483647 × 3600 + 59 × 60 + 59 = 7730941132799, the largest accepted time.
    QTest::newRow("the longest time") << "2147483647:59:59" << std::optional(7730941132799.0);
    // A tenth past the largest time is refused, even though every part fits on its own.
    QTest::newRow("past the longest time by its seconds") << "2147483647:59:59.9" << NoTime;
    QTest::newRow("seconds longer than any time") << "0:110:1111111111111111172" << NoTime;
    // -2147483648 hours totals -7730941132800 seconds, which lies below the negative of the
    // longest time, so it is refused.
    QTest::newRow("lowest hours and more below") << "-2147483648:00:00" << NoTime;
    // Only ASCII digits count as figures.
    QTest::newRow("digits of another script") << QString::fromUtf8("\u0661:00:00") << NoTime;
}

void TestTimeText::textToSeconds()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, seconds);
    const std::optional<double> found = TimeTextToSeconds(text);
    // Presence is compared first, so a refused text fails here before *found is read.
    QCOMPARE(found.has_value(), seconds.has_value());
    if (seconds)
        QCOMPARE(*found, *seconds);
}

void TestTimeText::secondsToText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("59") << 59.0 << "00:00:59";
    QTest::newRow("an hour") << 3600.0 << "01:00:00";
    QTest::newRow("hundred hours") << 360000.0 << "100:00:00";
    // Rounded to tenths: 83.45 becomes 83.5, written as 01:23.5.
    QTest::newRow("tenths rounded") << 83.45 << "00:01:23.5";
    // A tie at the tenth rounds to even: 12.25 becomes 12.2.
    QTest::newRow("a half rounds to even") << 12.25 << "00:00:12.2";
    QTest::newRow("all parts") << 3723.4 << "01:02:03.4";
    // 7.04 rounds to 7.0, and a zero tenth is left out.
    QTest::newRow("fraction below a twentieth") << 7.04 << "00:00:07";
    // 59.96 rounds to 60.0, which carries into the minute, so the output reads 00:01:00 and not
    // 00:00:60.
    QTest::newRow("ten tenths carry into the minute") << 59.96 << "00:01:00";
    QTest::newRow("ten tenths carry into the hour") << 3599.97 << "01:00:00";
    QTest::newRow("ten tenths from zero") << 0.99 << "00:00:01";
    // A negative value under a minute puts the sign on the seconds alone.
    QTest::newRow("minus one") << -1.0 << "00:00:-01";
    QTest::newRow("minus an hour") << -3600.0 << "-01:00:00";
    QTest::newRow("negative ten tenths carry") << -0.96 << "00:00:-01";
    // One sign for the seconds and their tenths: the text reads back.
    QTest::newRow("negative with tenths") << -43375.8 << "-12:-02:-55.8";
    QTest::newRow("negative tenths alone") << -0.3 << "00:00:-00.3";
    // Values too large to write are clamped to the longest time.
    QTest::newRow("beyond what a text can hold") << 1e300 << "2147483647:59:59";
    // NaN is written as zero.
    QTest::newRow("not a number") << std::nan("") << "00:00:00";
}

void TestTimeText::secondsToText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(SecondsToTimeText(seconds), text);
    // Every text it writes reads back as the same time, to the tenth (a
    // huge one as a time at all).
    const std::optional<double> back = TimeTextToSeconds(text);
    QVERIFY2(back, qPrintable(text));
    // The tolerance is half a tenth from rounding plus a small margin for floating error; huge or
    // non-finite inputs only need to read back as some time.
    if (std::isfinite(seconds) && std::fabs(seconds) < 1e12)
        QVERIFY2(std::fabs(*back - seconds) <= 0.05 + 1e-9, qPrintable(text));
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "test_time_text.moc"
