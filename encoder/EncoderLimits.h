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
};

// The audio ffmpeg takes from an input, read from ffmpeg's description of
// it: of its audio streams the one with the most channels, as ffmpeg picks.
// Empty without an audio stream.
std::optional<AudioFormat> InputAudioFromFfmpegOutput(std::string_view output);
// The channels of one of ffmpeg's layout names ("mono", "5.1(side)",
// "3 channels"); 0 for a name it does not know.
int ChannelsOfLayout(std::string_view layout);

// libopus takes 500 bit/s to 256 kbit/s per channel. libvorbis takes a bit
// rate only within bounds set by its sample rate and channels, and none at
// all at sample rates outside 8 to 50 kHz; there it is given the quality
// nearest that bit rate instead. A bit rate outside the bounds becomes the
// nearest bound. inputAudio is asked only when the arguments leave the
// channels or the sample rate to the input.
std::optional<std::string>
FitAudioBitrate(std::vector<std::string> &arguments,
                const std::function<std::optional<AudioFormat>()> &inputAudio);

// A FourCC names the format of the video: one of MPEG-4 Part 2 given with a
// video encoder of another format would misname the video, and AVI refuses
// it. It is left out, so the encoder's own FourCC is written.
std::optional<std::string> FitVideoTag(std::vector<std::string> &arguments);

// Every fit above, as a conversion's arguments get them before ffmpeg runs;
// what they changed, a line each.
std::vector<std::string>
FitConversion(std::vector<std::string> &arguments,
              const std::function<std::optional<AudioFormat>()> &inputAudio);

} // namespace EncoderLimits
