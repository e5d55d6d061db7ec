#pragma once

// What the encoder program and the programs that run it agree on, in one
// place both sides include. Plain C++: the encoder program uses no Qt.
namespace EncoderContract {

// The reader takes the encoder's output in reads of at most this many
// bytes; a probe's whole summary fits one of them.
inline constexpr int ReadSize = 4095;

// The encoder program's exit status when it could not run ffmpeg; it says
// why in its own last lines.
inline constexpr int CannotRunFfmpegExit = 127;

// Its exit status for a command line it refuses.
inline constexpr int UsageErrorExit = 2;

// The last line of a conversion that succeeded, followed by the path the
// output was saved under, a double quote and a line feed.
inline constexpr char SavedAsLine[] = "wmaspi: saved as \"";

// A group probe (this flag, then "-i a -i b ...") prints, for each file in order, this
// text, the number of bytes of that file's summary in decimal and a line
// feed, then the summary, which is what a probe of that file alone prints.
// A file name may hold any text, so nothing but the count tells where a
// summary ends.
inline constexpr char GroupSummaryLine[] = "wmaspi: summary bytes: ";
inline constexpr char ProbeGroupFlag[] = "--probe-group";

// A conversion's command line is fitted to what the encoders take before it
// runs (a dry run's too); each change is said on a line of its own that
// begins with this.
inline constexpr char FittedLine[] = "wmaspi: fitted: ";

// "wmaspi.dll --keyframes FILE" prints this text and the number of the
// first video stream's frames (packets with a time) on a line, then, for
// each keyframe in order of time, KeyframeLine, its time from the file's
// start, a space and its distance to the frame shown before it (0 for the
// first frame), in seconds with six decimals and a '.'.
inline constexpr char FramesLine[] = "wmaspi: frames ";
inline constexpr char KeyframeLine[] = "wmaspi: keyframe ";
// Then this text and the number of the file's audio streams on a line: the
// audio of a file in chunks is encoded apart, when it has any.
inline constexpr char AudioLine[] = "wmaspi: audio streams ";

// "wmaspi.dll --join" reads its chunks and audio only from a folder whose
// name begins with this, right inside the output's folder.
inline constexpr char ChunkFolderPrefix[] = ".korvel-chunks-";

} // namespace EncoderContract
