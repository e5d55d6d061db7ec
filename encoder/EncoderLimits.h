#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A profile offers one bit rate list for all the audio encoders of its
// container and one FourCC list for all its video encoders, while some
// encoders refuse some of those choices: ffmpeg then writes nothing at all.
// These rewrite a conversion's command line (the encoder program's: "-y -i
// INPUT ... OUTPUT") so that such a choice becomes the nearest one the
// encoder takes. They touch only the words ffmpeg reads as options and their
// values (see ArgumentPolicy::OptionPositions), and each says what it
// changed in one line, or nothing when it changed nothing. They run before
// the command line is checked: the check reads what ffmpeg will get.
namespace EncoderLimits {

// The sound an audio encoder is given; 0 where unknown.
struct AudioFormat
{
    int channels = 0;
    int sampleRate = 0;
    // ffmpeg's name of the channel layout ("5.1(side)", "3 channels"); empty
    // where unknown.
    std::string layout;
};

// The picture a video encoder is given, as it is shown: turned upright when
// the input says it is to be shown turned a quarter. aspectWidth and
// aspectHeight: the display aspect, reduced ("4" and "3").
struct VideoFormat
{
    int width = 0;
    int height = 0;
    int aspectWidth = 0;
    int aspectHeight = 0;
};

// What a conversion's input holds, as far as the fits need it.
struct InputFormat
{
    std::optional<AudioFormat> audio;
    std::optional<VideoFormat> video;
};

// The input is described (an ffmpeg run) only when a fit asks for it, and at
// most once.
using InputProbe = std::function<InputFormat()>;

// The audio ffmpeg takes from an input, read from ffmpeg's description of
// it: of its audio streams the one with the most channels, as ffmpeg picks.
// Empty without an audio stream.
std::optional<AudioFormat> InputAudioFromFfmpegOutput(std::string_view output);
// The video ffmpeg takes from an input: of its video streams (not a cover
// picture) the one with the largest frame, as ffmpeg picks. Empty without
// one whose size ffmpeg gives.
std::optional<VideoFormat> InputVideoFromFfmpegOutput(std::string_view output);
// Both of them, from one description.
InputFormat InputFromFfmpegOutput(std::string_view output);
// The channels of one of ffmpeg's layout names ("mono", "5.1(side)",
// "3 channels"); 0 for a name it does not know.
int ChannelsOfLayout(std::string_view layout);

// libopus takes 500 bit/s to 256 kbit/s per channel. libvorbis takes a bit
// rate only within bounds set by its sample rate and channels, and none at
// all at sample rates outside 8 to 50 kHz; there it is given the quality
// nearest that bit rate instead. A bit rate outside the bounds becomes the
// nearest bound. inputAudio is asked only when the arguments leave the
// channels (-ac, or the layout -ch_layout names) or the sample rate to the
// input.
std::optional<std::string>
FitAudioBitrate(std::vector<std::string> &arguments,
                const std::function<std::optional<AudioFormat>()> &inputAudio);

// Some audio encoders carry fewer channels than a source holds (wmav1 and
// wmav2 two, and refuse more; libmp3lame and mp2 two, ac3 six, flac eight),
// and libopus and libvorbis carry only the channel layouts of Vorbis (mono,
// stereo, 3.0, quad, 5.0, 5.1, 6.1, 7.1): libopus refuses any other, as the
// 5.1(side) of every DVD and most broadcasts, and libvorbis misnames it.
// Where the arguments leave the channels to the source (no -ac, -ch_layout)
// and the source holds more, or a layout the encoder does not carry, the
// sound is mixed down to what it carries: "-ac N", or "-ch_layout NAME" for
// the Vorbis layout of as many channels (at most eight), before the output.
std::optional<std::string>
FitAudioChannels(std::vector<std::string> &arguments,
                 const std::function<std::optional<AudioFormat>()> &inputAudio);

// libx264, libx265 and libxvid take only frames of even width and height,
// wmv1 and wmv2 only of even width. An odd size, the source's (no -s, and
// no filter that changes the size) or one given with -s, becomes the even
// size nearest it, each odd side one up or down as keeps the frame's
// proportions nearest; the picture keeps its display aspect (ffmpeg's
// scaling sets the pixels' aspect to match).
std::optional<std::string>
FitVideoSize(std::vector<std::string> &arguments,
             const std::function<std::optional<VideoFormat>()> &inputVideo);

// A DVD's picture is shown at 4:3 or at 16:9. Without an -aspect, the DVD
// output (-f dvd or vob) takes the one nearer the source's display aspect.
std::optional<std::string>
FitDvdAspect(std::vector<std::string> &arguments,
             const std::function<std::optional<VideoFormat>()> &inputVideo);

// A FourCC names the format of the video: one of MPEG-4 Part 2 given with a
// video encoder of another format would misname the video, and AVI refuses
// it. It is left out, so the encoder's own FourCC is written.
std::optional<std::string> FitVideoTag(std::vector<std::string> &arguments);

// Every fit above, as a conversion's arguments get them before ffmpeg runs;
// what they changed, a line each. input is asked at most once.
std::vector<std::string> FitConversion(std::vector<std::string> &arguments,
                                       const InputProbe &input);

} // namespace EncoderLimits
