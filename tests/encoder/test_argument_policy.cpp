/*
 * Checks ArgumentPolicy on whole ffmpeg command lines and on single filter graphs. refusal runs
 * each row's argument list through Refusal and compares the message with the expected one, where
 * an empty expected string means the line is let through. filterGraph prints what ReadFilterGraph
 * splits a graph into, or "unreadable". The rows cover the installed profiles' options, which must
 * pass, and then extra files and outputs, options, muxers, filters, bitstream filters, encoder
 * parameters, device encoders and the shape of the line before the input, which must be refused.
 * Where a row holds more than one thing to refuse, the message names the one that comes first.
 */
#include "ArgumentPolicy.h"
#include "support/StringLists.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {

// A conversion's command line with options between the input and output.
QStringList conversion(const QString &options)
{
    // Options are split on single spaces, so they cannot hold blanks. Rows that need a blank, an
    // empty word or a line break build their lists by hand.
    return QStringList{"-y", "-i", "/v/in.avi"} + options.split(u' ', Qt::SkipEmptyParts) +
           QStringList{"/o/out.mp4"};
}

} // namespace

// What the encoder program lets a conversion's command line ask of ffmpeg.
class TestArgumentPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data();
    void refusal();
    void filterGraph_data();
    void filterGraph();
};

void TestArgumentPolicy::refusal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal"); // empty: allowed

    // What the installed profiles, the trim and ordinary profiles use.
    QTest::newRow("AVI profile")
        << conversion(
               "-c:v msmpeg4v2 -s 640x360 -b:v 1500k -r 24000/1001 -aspect 16:9 -c:a libmp3lame "
               "-b:a 128k -ar 44100 -ac 2 -af volume=0.5 -fflags +bitexact -vf yadif -tag:v XVID")
        << "";
    QTest::newRow("MP4 profile") << conversion("-c:v libx264 -pix_fmt yuv420p -movflags "
                                               "+faststart -c:a aac -vn -an")
                                 << "";
    QTest::newRow("DVD profile") << conversion("-f dvd -g 15 -maxrate 9000k -bufsize 1835k "
                                               "-c:v mpeg2video -c:a ac3 -r 30000/1001")
                                 << "";
    QTest::newRow("WebM profile") << conversion("-c:v libvpx-vp9 -deadline good -c:a libopus")
                                  << "";
    QTest::newRow("trim") << conversion("-ss 00:00:01.5 -t 2") << "";
    QTest::newRow("ordinary options")
        << conversion("-crf 23 -preset slow -tune film -profile:v high -level 4.1 -minrate 1M "
                      "-bf 2 -threads 2 -sn -dn -map_metadata -1 -metadata title=x -strict -2 "
                      "-vcodec libx264 -acodec aac -ab 128k -vb 1M -filter:v scale=640:-1 "
                      "-filter:a volume=2 -row-mt 1 -cpu-used 4 -tile-columns 2 -speed 4 -b 1M "
                      "-aq 4 -qmin 2 -qmax 31 -q:v 3 -qscale:v 2 -q:a 5 -y -f matroska")
        << "";
    // Lines without -y, and lines missing an output, get no refusal; in the second case ffmpeg
    // itself fails.
    QTest::newRow("no -y") << QStringList{"-i", "/v/in.avi", "-an", "/o/out.mp4"} << "";
    QTest::newRow("no output: ffmpeg complains") << QStringList{"-y", "-i", "/v/in.avi"} << "";
    // -tag:v takes "-i" as its value, so no second input is seen: the policy pairs each option
    // with its value before reading the next word.
    QTest::newRow("a value that looks like an option") << conversion("-tag:v -i -c:v mpeg4") << "";
    // -metadata is checked for a key=value value. The refusal names -tag:v, which comes before the
    // later extra output /any/file.avi.
    QTest::newRow("metadata without a key")
        << conversion("-metadata -tag:v -an -metadata:x=y /any/file.avi")
        << "the option -metadata takes key=value, not -tag:v";

    // The exploit: a second input copied into a second output.
    QTest::newRow("second input through a data muxer")
        << conversion("-b:v 2000k -f data -i /etc/passwd -map 1:0 -c copy -f data /tmp/x.bin")
        << "the profile's arguments may not use the output format \"data\": -f data";
    QTest::newRow("second input")
        << conversion("-b:v 2000k -i /etc/passwd")
        << "the profile's arguments may not name another file: -i /etc/passwd";
    // A stream specifier on -i still counts as naming an input.
    QTest::newRow("second input with a stream specifier")
        << conversion("-i:v /etc/passwd")
        << "the profile's arguments may not name another file: -i:v /etc/passwd";
    QTest::newRow("second output") << conversion("-c copy /tmp/x.bin")
                                   << "the profile's arguments may not name another file: "
                                      "/tmp/x.bin";
    // A bare "-" means standard output to ffmpeg, so it counts as a file.
    QTest::newRow("standard output")
        << conversion("-f mp4 -") << "the profile's arguments may not name another file: -";
    // -tag:v takes "-i" as its value, which leaves /etc/passwd as a bare word, that is, an extra
    // output.
    QTest::newRow("a value's option missing, the next word bare")
        << conversion("-tag:v -i /etc/passwd")
        << "the profile's arguments may not name another file: /etc/passwd";
    // Control characters appear in the message as \x escapes, so the message stays on one line.
    QTest::newRow("a line break shown as an escape")
        << QStringList{"-y", "-i", "/v/in.avi", "/tmp/a\nb", "/o/out.mp4"}
        << "the profile's arguments may not name another file: /tmp/a\\x0ab";
    QTest::newRow("an empty word") << QStringList{"-y", "-i", "/v/in.avi", "", "/o/out.mp4"}
                                   << "the profile's arguments may not name another file: \"\"";
    // Options that read or write a file named by their value; the message quotes both option and
    // value.
    for (const char *option :
         {"-attach", "-dump_attachment:t", "-passlogfile", "-vstats_file", "-progress",
          "-filter_script:v", "-filter_complex_script", "-sdp_file", "-fpre", "-vpre"})
        QTest::newRow(option) << conversion(QString::fromLatin1(option) + " /etc/passwd")
                              << "the profile's arguments may not name another file: " +
                                     QString::fromLatin1(option) + " /etc/passwd";
    // Options refused whatever their value; the message names only the first word, so
    // "-filter_complex movie=x" is reported as -filter_complex.
    for (const char *option :
         {"-pass 1", "-vstats", "-report", "-filter_complex movie=x", "-lavfi nullsrc",
          "-x264opts stats=/tmp/x", "-init_hw_device vaapi=va:/dev/dri/renderD128",
          "-vaapi_device /dev/dri/renderD128", "-hls_segment_filename /tmp/x%d.ts",
          "-segment_list /tmp/x", "-apad x", "-protocol_whitelist file,http", "-stream_loop -1",
          "-target pal-dvd", "--", "-:v x", "-benchmark"}) {
        const QString text = QString::fromLatin1(option);
        QTest::newRow(option) << conversion(text)
                              << "the profile's arguments may not use the option " +
                                     text.section(u' ', 0, 0);
    }
    // "MP4" and "file:mp4" are refused although the lowercase mp4 passes elsewhere, so format
    // names are matched only in exact spelling.
    for (const char *muxer : {"alsa",    "pulse", "oss",    "sndio",   "fbdev",
                              "v4l2",    "xv",    "sdl",    "sdl2",    "opengl",
                              "caca",    "lavfi", "tee",    "segment", "stream_segment",
                              "hls",     "dash",  "image2", "fifo",    "rtp",
                              "rtsp",    "sap",   "null",   "data",    "MP4",
                              "file:mp4"}) {
        const QString name = QString::fromLatin1(muxer);
        QTest::newRow(qPrintable("-f " + name))
            << conversion("-f " + name)
            << "the profile's arguments may not use the output format \"" + name + "\": -f " + name;
    }
    // The message quotes the last comma-separated link and names it up to '='. For
    // "showinfo,nullsink" that is nullsink: showinfo passes, and the first refused link is the one
    // reported.
    for (const char *filter : {"movie=/etc/passwd",
                               "amovie=/etc/passwd",
                               "sendcmd=f=/tmp/cmds",
                               "asendcmd=c=x",
                               "zmq",
                               "azmq",
                               "subtitles=/etc/passwd",
                               "ass=/tmp/x.ass",
                               "drawtext=textfile=/etc/passwd",
                               "lut3d=/tmp/x.cube",
                               "haldclut",
                               "frei0r=distort0r",
                               "ladspa=f=/tmp/x.so",
                               "lv2=p=x",
                               "sofalizer=sofa=/x",
                               "curves=psfile=/etc/passwd",
                               "ocr",
                               "psnr=stats_file=/tmp/x",
                               "vidstabdetect",
                               "nnedi=weights=/tmp/x",
                               "deshake=filename=/tmp/x",
                               "firequalizer=dumpfile=/tmp/x",
                               "showinfo,nullsink"}) {
        const QString text = QString::fromLatin1(filter);
        const QString written = text.section(u',', -1);
        QTest::newRow(filter) << conversion("-vf " + text)
                              << "the profile's arguments may not use the filter \"" +
                                     written.section(u'=', 0, 0) + "\": " + written;
    }

    // Filter graphs: plain chains only, which ffmpeg reads the same way.
    QTest::newRow("allowed filter chain")
        << conversion("-vf scale=320:240,setsar=1/1,format=yuv420p -af volume=0.5,aresample=44100")
        << "";
    // An "@name" instance suffix is allowed, and is stripped before the filter is looked up.
    QTest::newRow("named instance") << conversion("-vf scale@s1=640:360,realtime") << "";
    // Slashes inside option values are fine; only an option name that starts with '/' (rows below)
    // loads from a file.
    QTest::newRow("expressions with slashes")
        << conversion("-vf pad=w=iw:h=ih*4/3:x=0:y=(oh-ih)/2,fps=30000/1001") << "";
    QTest::newRow("filters that open nothing")
        << conversion("-vf drawbox=10:10:100:100:red,gradfun,tblend,blackdetect,tonemap=hable "
                      "-af amerge,channelsplit")
        << "";
    // Every link of a chain is checked, not only the first.
    QTest::newRow("after an allowed filter")
        << conversion("-vf scale=320:240,movie=/etc/passwd")
        << "the profile's arguments may not use the filter \"movie\": movie=/etc/passwd";
    // The filter name is trimmed for the lookup, but the message quotes the link with its blanks.
    QTest::newRow("blanks around a name")
        << QStringList{"-y", "-i", "/v/in.avi", "-filter:v", " null , movie=x ", "/o/out.mp4"}
        << "the profile's arguments may not use the filter \"movie\":  movie=x ";
    QTest::newRow("instance name") << conversion("-vf movie@m=x")
                                   << "the profile's arguments may not use the filter \"movie\": "
                                      "movie@m=x";
    // The file form is caught on a later option as well as on the first.
    QTest::newRow("option loaded from a file")
        << conversion("-vf scale=w=iw/2:/h=/etc/passwd")
        << "the profile's arguments may not load a filter option from a file: "
           "scale=w=iw/2:/h=/etc/passwd";
    QTest::newRow("first option loaded from a file")
        << conversion("-vf scale=/w=/etc/passwd")
        << "the profile's arguments may not load a filter option from a file: "
           "scale=/w=/etc/passwd";
    // Refusal calls an empty graph unreadable, although ReadFilterGraph on its own returns one
    // empty filter for it (see filterGraph_data).
    QTest::newRow("empty graph")
        << QStringList{"-y", "-i", "/v/in.avi", "-vf", "", "/o/out.mp4"}
        << "the profile's arguments hold a filter graph that cannot be read: -vf \"\"";
    // An empty link between two commas makes the whole graph unreadable.
    QTest::newRow("a filter without a name")
        << conversion("-af volume=2,,anull")
        << "the profile's arguments hold a filter graph that cannot be read: -af volume=2,,anull";
    // ffmpeg reads a label with its own quotes and escapes, a filter's
    // options with theirs: in each of these a reader that stopped at the
    // first ']' or ',' would see only allowed filters, while ffmpeg reads
    // drawtext, metadata or movie. No such graph runs.
    for (const char *graph :
         {"[x']scale=']drawtext=textfile=/etc/passwd",
          "[x']scale=']metadata=mode=print:file=/tmp/victim", "[x\\]scale]movie=/etc/passwd",
          "scale='320:240,movie=x'", "scale=320\\,movie=x", "null[a];[a]movie=x[b]",
          "[in]yadif[out]", "mo\\vie=x", "'amovie'=x", "[in,scale", "null;anull"}) {
        // Each graph gets the same message, whether or not it names a refused filter:
        // "[in]yadif[out]" and "null;anull" use only allowed filters but are still refused for
        // their form.
        const QString text = QString::fromLatin1(graph);
        QTest::newRow(graph)
            << conversion("-vf " + text)
            << "the profile's arguments may hold only a plain chain of filters (no "
               "labels, quotes, escapes or ';'): -vf " +
                   text;
    }
    // The line break is refused as part of the graph's form before the amovie link is read, and
    // the message shows it escaped.
    QTest::newRow("a line break in a graph")
        << QStringList{"-y", "-i", "/v/in.avi", "-af", "volume=1\n,amovie=x", "/o/out.mp4"}
        << "the profile's arguments may hold only a plain chain of filters (no labels, quotes, "
           "escapes or ';'): -af volume=1\\x0a,amovie=x";

    // Bitstream filters and encoder parameter lists, read the same way.
    QTest::newRow("bitstream filters and encoder parameters")
        << conversion("-bsf:a aac_adtstoasc -bsf:v h264_mp4toannexb,h264_metadata=level=4.1 "
                      "-x264-params keyint=50:min-keyint=25:no-mbtree=1:deblock=-1,-1 "
                      "-x265-params crf=28:aq-mode=3 -max_interleave_delta 0 -scodec mov_text")
        << "";
    // Bitstream filters are checked against a list: a name that is not on it is refused, whatever
    // it does.
    QTest::newRow("a bitstream filter that is not listed")
        << conversion("-bsf:v null,nosuch")
        << "the profile's arguments may not use the bitstream filter \"nosuch\": -bsf:v "
           "null,nosuch";
    QTest::newRow("quotes in a bitstream filter's options")
        << conversion("-bsf:v h264_metadata='x'")
        << "the profile's arguments may hold only a plain list of bitstream filters (no labels, "
           "quotes, escapes or ';'): -bsf:v h264_metadata='x'";
    // The key quoted is the last ':' pair's name: "keyint=50:qpfile=/tmp/q" gives qpfile.
    // "zones=0,10,b=2" has no ':', so the key is zones.
    for (const char *parameters : {"stats=/tmp/x", "keyint=50:qpfile=/tmp/q", "csv=/tmp/x",
                                   "analysis-save=/tmp/a", "zones=0,10,b=2", "no-stats=1"}) {
        const QString text = QString::fromLatin1(parameters);
        QString key = text.section(u':', -1).section(u'=', 0, 0);
        QTest::newRow(parameters)
            << conversion("-x265-params " + text)
            << "the profile's arguments may not set the encoder parameter \"" + key +
                   "\": -x265-params " + text;
    }
    // A quote makes the whole parameter list refused before any key is looked at.
    QTest::newRow("a quote in encoder parameters")
        << conversion("-x264-params keyint='1:stats=/tmp/x'")
        << "the profile's arguments may hold only plain key=value pairs (no quotes, escapes, "
           "brackets or ';'): -x264-params keyint='1:stats=/tmp/x'";

    // Encoders that open a device, and the passes of a two-pass encode,
    // whose statistics go to a file of the encoder's choosing.
    for (const char *codec : {"-c:v h264_v4l2m2m", "-vcodec h264_vaapi", "-c:v hevc_nvenc",
                              "-codec:v mpeg2_qsv", "-c h264_omx"}) {
        // The message quotes the option together with its encoder name.
        const QString text = QString::fromLatin1(codec);
        QTest::newRow(codec) << conversion(text)
                             << "the profile's arguments may not use an encoder that drives a "
                                "device: " +
                                    text;
    }
    for (const char *flags : {"-flags +pass1", "-flags:v +global_header+pass2"}) {
        // Flags naming a pass are refused even when mixed with an allowed flag, as +global_header
        // is.
        const QString text = QString::fromLatin1(flags);
        QTest::newRow(flags) << conversion("-c:v libxvid " + text)
                             << "the profile's arguments may not ask for a pass of a two-pass "
                                "encode: " +
                                    text;
    }

    // The command line's own shape.
    QTest::newRow("an input option") << QStringList{"-f", "lavfi", "-i", "x", "/o/out.mp4"}
                                     << "only -y, -ss and -t may come before the input: -f";

    // A chunk's start and length before the input, where ffmpeg seeks fast:
    // plain seconds only, so that no value can pass for an option or take
    // ffmpeg's other time forms.
    const auto chunk = [](const QString &before) {
        // Builds the part before the input from the given words, then appends a fixed input, one
        // option and the output.
        return before.split(u' ', Qt::SkipEmptyParts) +
               QStringList{"-i", "/v/in.avi", "-an", "/o/out.mp4"};
    };
    // Before the input only -y, -ss and -t may appear, in any order, each at most once.
    QTest::newRow("chunk: start and length") << chunk("-ss 12.5 -t 60") << "";
    QTest::newRow("chunk: any order with -y") << chunk("-t 0.04 -y -ss 0") << "";
    QTest::newRow("chunk: six decimals") << chunk("-y -ss 3599.123456") << "";
    QTest::newRow("chunk: length only") << chunk("-t 7") << "";
    for (const char *value :
         {"-1", "1e3", "00:01:00", "1.", ".5", "1.1234567", "12s", "+1", "0x10", "1,5", ""}) {
        // Each of these is refused for its form, including scientific, clock, signed, hex and
        // comma forms and more than six decimals. An empty value is shown as "".
        const QString text = QString::fromLatin1(value);
        QTest::newRow(qPrintable("chunk: -ss " + text))
            << QStringList{"-ss", text, "-i", "/v/in.avi", "/o/out.mp4"}
            << "the option -ss " + (text.isEmpty() ? QStringLiteral("\"\"") : text) +
                   " is not a plain number of seconds (digits, optionally a '.' and up to 6 digits "
                   "after it)";
    }
    // "0.000" has the right form but is refused because its value is zero.
    QTest::newRow("chunk: zero length")
        << chunk("-t 0.000") << "the option -t 0.000 must be more than 0 seconds";
    // A repeat is caught even with -y between the two.
    QTest::newRow("chunk: -ss twice")
        << chunk("-ss 1 -y -ss 2") << "the option -ss is given twice before the input";
    QTest::newRow("chunk: -t twice")
        << chunk("-t 1 -t 1") << "the option -t is given twice before the input";
    // -ss takes "-i" as its value, which then fails the number check.
    QTest::newRow("chunk: -ss without its value")
        << QStringList{"-y", "-ss", "-i", "/v/in.avi", "/o/out.mp4"}
        << "the option -ss -i is not a plain number of seconds (digits, optionally a '.' and up to "
           "6 digits after it)";
    QTest::newRow("chunk: another input option")
        << chunk("-ss 1 -itsoffset 2")
        << "only -y, -ss and -t may come before the input: -itsoffset";
    QTest::newRow("chunk: -to before the input")
        << chunk("-to 5") << "only -y, -ss and -t may come before the input: -to";
    QTest::newRow("no input") << QStringList{"-y", "/o/out.mp4"}
                              << "the command line names no input file after -i";
    // The last option before the output has no value of its own, since the output file cannot
    // serve as one.
    QTest::newRow("an option without its value")
        << conversion("-an -c:v")
        << "the option -c:v needs a value before the output file, and has none";
}

void TestArgumentPolicy::refusal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);

    // StringLists::ToStd converts the list. Refusal returns no value when the line is let through,
    // and value_or("") turns that into the empty string the data uses for allowed rows.
    const std::optional<std::string> found = ArgumentPolicy::Refusal(StringLists::ToStd(arguments));

    QCOMPARE(QString::fromStdString(found.value_or("")), refusal);
}

void TestArgumentPolicy::filterGraph_data()
{
    QTest::addColumn<QString>("graph");
    // Each filter prints as name(options), joined by spaces.
    QTest::addColumn<QString>("filters"); // name(options) each; "unreadable"

    QTest::newRow("one") << "yadif"
                         << "yadif()";
    // Blanks after a comma are dropped.
    QTest::newRow("chain") << "scale=320:240, setsar=1"
                           << "scale(320:240) setsar(1)";
    // Blanks around a name, around '=' and around the options are all dropped.
    QTest::newRow("blanks around names and options dropped") << "  volume = 0.5  ,pan=mono  "
                                                             << "volume(0.5) pan(mono)";
    // The instance suffix does not appear in the name.
    QTest::newRow("instance") << "scale@one=1:2"
                              << "scale(1:2)";
    // An empty graph reads as one filter with an empty name and empty options, not as unreadable.
    QTest::newRow("empty graph") << ""
                                 << "()";
    // Labels, ';', quotes, escapes and a tab each make a graph unreadable.
    for (const char *graph : {"[in]null", "null[a]", "a;b", "scale='1:2'", "scale=a\\,b", "x\tz"})
        QTest::newRow(graph) << QString::fromLatin1(graph) << "unreadable";
}

void TestArgumentPolicy::filterGraph()
{
    QFETCH(QString, graph);

    // Yields a list of filters, or no value when the graph is unreadable.
    const auto read = ArgumentPolicy::ReadFilterGraph(graph.toStdString());

    QStringList filters;
    if (read) {
        for (const ArgumentPolicy::Filter &filter : *read)
            filters << QString::fromStdString(filter.name + "(" + filter.options + ")");
    } else {
        filters << QStringLiteral("unreadable");
    }
    QTEST(filters.join(u' '), "filters");
}

QTEST_GUILESS_MAIN(TestArgumentPolicy)
#include "test_argument_policy.moc"
