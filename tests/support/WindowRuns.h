#pragma once

#include <functional>

class TMainForm;

// The window adds files and converts them while the event loop runs; a test
// acts as the user would and then lets the loop run until the window is done.
namespace WindowRuns {

// False when the window's adding has not ended within a minute.
bool AddingEnded(TMainForm &main);
// Runs start (a click on Start, say) and then the event loop until the
// batch has ended and the window has shown its end; false after ten minutes.
bool RunToEnd(TMainForm &main, const std::function<void()> &start);
// RunToEnd with Start's command.
bool Convert(TMainForm &main);

} // namespace WindowRuns
