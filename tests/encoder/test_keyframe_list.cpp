/*
 * Checks how KeyframeList::FromFfprobeOutput turns ffprobe's packet and format lines into a
 * printed frame count and one line per keyframe, each with its time and its gap to the frame shown
 * before it. fromFfprobeOutput_data builds Qt Test rows that pair ffprobe text with the exact text
 * expected. fromFfprobeOutput runs each row's text through the parser and compares the result.
 */
#include "KeyframeList.h"

#include <QtTest>

// What "wmaspi.dll --keyframes" makes of ffprobe's packet list.
class TestKeyframeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromFfprobeOutput_data();
    void fromFfprobeOutput();
};

void TestKeyframeList::fromFfprobeOutput_data()
{
    QTest::addColumn<QString>("ffprobe");
    QTest::addColumn<QString>("printed");

    // Packets come in decoding order; the gap is to the frame shown before.
    QTest::newRow("B-frames reordered") << "packet,pts_time=0.000000,flags=K_\n"
                                           "packet,pts_time=0.120000,flags=__\n"
                                           "packet,pts_time=0.040000,flags=__\n"
                                           "packet,pts_time=0.080000,flags=__\n"
                                           "packet,pts_time=0.200000,flags=K_\n"
                                           "packet,pts_time=0.160000,flags=__\n"
                                           "format,start_time=0.000000\n"
                                        << "wmaspi: frames 6\n"
                                           "wmaspi: keyframe 0.000000 0.000000\n"
                                           "wmaspi: keyframe 0.200000 0.040000\n";
    // The start time of 10 is taken off each time, so 11 becomes 1.0 and 10.96 becomes 0.96. The
    // keyframe at 1.0 therefore has a gap of 0.04 to 0.96. The keyframe at 0 is printed first even
    // though ffprobe lists it second, and a packet's keys are read in either order.
    QTest::newRow("start time taken off, keyframes sorted, keys in any order")
        << "format,start_time=10.000000\n"
           "packet,pts_time=11.000000,flags=K_\n"
           "packet,flags=K_,pts_time=10.000000\n"
           "packet,pts_time=10.960000,flags=__\n"
        << "wmaspi: frames 3\n"
           "wmaspi: keyframe 0.000000 0.000000\n"
           "wmaspi: keyframe 1.000000 0.040000\n";
    // Packets with a pts_time of N/A are not counted, which leaves 2 frames. A flags value of K_D
    // still marks a keyframe. The earliest frame shown gets a gap of 0.
    QTest::newRow("no times, no start time, other flags") << "packet,pts_time=N/A,flags=K_\n"
                                                             "packet,pts_time=0.500000,flags=K_D\n"
                                                             "packet,pts_time=N/A,flags=__\n"
                                                             "packet,pts_time=1.000000,flags=__\n"
                                                             "format,start_time=N/A\n"
                                                          << "wmaspi: frames 2\n"
                                                             "wmaspi: keyframe 0.500000 0.000000\n";
    // Lines ending in CRLF still parse, and a line that is neither a packet nor a format line is
    // skipped. A time before the start stays negative.
    QTest::newRow("a time before the start, a message in between")
        << "packet,pts_time=-0.080000,flags=K_\r\n"
           "[h264 @ 0x1] something went wrong\n"
           "packet,pts_time=0.000000,flags=__\r\n"
           "format,start_time=0.000000\r\n"
        << "wmaspi: frames 2\n"
           "wmaspi: keyframe -0.080000 0.000000\n";
    // Exact to the microsecond, as ffprobe wrote both times: no 0.033366.
    QTest::newRow("gap counted in microseconds")
        << "packet,pts_time=7.474133,flags=__\npacket,pts_time=7.507500,flags=K_\n"
        << "wmaspi: frames 2\nwmaspi: keyframe 7.507500 0.033367\n";
    // A format line with no packets prints a count of 0 and no keyframe lines.
    QTest::newRow("no video") << "format,start_time=0.000000\n"
                              << "wmaspi: frames 0\n";
    QTest::newRow("nothing") << ""
                             << "wmaspi: frames 0\n";
}

void TestKeyframeList::fromFfprobeOutput()
{
    QFETCH(QString, ffprobe);

    const std::string printed = KeyframeList::FromFfprobeOutput(ffprobe.toStdString());

    QTEST(QString::fromStdString(printed), "printed");
}

QTEST_GUILESS_MAIN(TestKeyframeList)
#include "test_keyframe_list.moc"
