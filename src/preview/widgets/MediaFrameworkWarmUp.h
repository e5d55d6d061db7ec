#pragma once

// Loading ahead what the media framework loads for a first file: the
// libraries of the demuxers, parsers and decoders of the formats the program
// converts, and of the sound outputs it tries in turn. Only libraries are
// loaded; nothing is played and no device is opened.
namespace MediaFrameworkWarmUp {

// Takes a few hundred milliseconds; meant for a thread of its own. Does
// nothing where the framework is not GStreamer.
void LoadDecoders();

} // namespace MediaFrameworkWarmUp
