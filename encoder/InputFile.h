#pragma once

#include <optional>
#include <string>

// The files the encoder program hands ffmpeg to read are opened by kind: a
// regular file only, looked at without blocking, so that a FIFO, a device or
// a folder given as an input neither holds the encoder program nor lets
// ffmpeg read something other than a file's contents.
namespace InputFile {

// Why path may not be read as an input, in the words of the end of a
// message ("is not a regular file (a FIFO)"); nothing when it may, or when
// it cannot be opened at all (ffmpeg then says why).
std::optional<std::string> Refusal(const std::string &path);

} // namespace InputFile
