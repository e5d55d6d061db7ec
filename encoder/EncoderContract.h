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

// A group probe ("-i a -i b ...") prints, for each file in order, this
// text, the number of bytes of that file's summary in decimal and a line
// feed, then the summary, which is what a probe of that file alone prints.
// A file name may hold any text, so nothing but the count tells where a
// summary ends.
inline constexpr char GroupSummaryLine[] = "wmaspi: summary bytes: ";

} // namespace EncoderContract
