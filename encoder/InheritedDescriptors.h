#pragma once

#include <initializer_list>

// What a child of the encoder program inherits. A descriptor left open
// without close-on-exec, by this program or by whoever started it (a
// preview's sockets, a caller's files), would otherwise reach ffmpeg and
// stay open there for as long as it runs.
namespace InheritedDescriptors {

// Closes every descriptor above standard error but those in keep. For a
// child between fork and exec: it allocates nothing where the system can
// close ranges of descriptors, else it reads /proc/self/fd, else it closes
// every number up to the limit of open files.
void CloseAllExcept(std::initializer_list<int> keep);

} // namespace InheritedDescriptors
