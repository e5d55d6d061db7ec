#pragma once

#include "convert/EncoderProcess.h"

#include <QString>

// What probing one file found: the texts a new task takes for its length,
// start, end and frame size.
struct ProbeResult
{
    // The length as the encoder prints it ("00:01:23.45"), or empty.
    QString duration;
    // The frame size with the blank before it (" 320x240"), or empty.
    QString frameSize;
    // Every source starts at "00:00:00.0"; the end is the length.
    QString start;
    QString end;

    // Started unless the encoder could not be run; errorString says why.
    EncoderProcess::StartResult startResult = EncoderProcess::StartResult::Started;
    QString errorString = {};

    // Set when the encoder program could not do its work at all: it could
    // not be started, or it could not run ffmpeg. Every other file would
    // fail the same way, so the user hears of it, once, in these words,
    // which name the program and the reason. A file the encoder ran on but
    // could not read is no failure here: its row shows what was found.
    QString failure = {};
};

// Runs the encoder with nothing but an input file and reads the length and
// frame size from what it prints. Widget-free: the caller decides what the
// window shows.
class MediaProbe
{
public:
    // Blocks until the encoder has ended. Each probe starts from empty
    // results, so a file whose encoder cannot start never shows another
    // file's length or size. The whole output is parsed at once, however
    // many reads it took to arrive.
    static ProbeResult Run(EncoderProcess &process, const QString &encoderPath,
                           const QString &fileName);

    // The parse of the encoder's output for fileName: the length is the text
    // between "Duration: " (after the echoed file name) and the next comma;
    // the frame size is the third comma-separated field of the first "Video"
    // stream description after it. A text without "Duration" gives no
    // length, one without "Video" after the length gives no size.
    static ProbeResult Parse(const QString &output, const QString &fileName);

    // The encoder's output is read in chunks of at most this many bytes.
    static constexpr qint64 ChunkSize = 4095;
    // The encoder program's exit status when it could not run ffmpeg; it
    // says why in its own last lines.
    static constexpr int EncoderCannotRunFfmpeg = EncoderProcess::CannotRunFfmpegExit;
};
