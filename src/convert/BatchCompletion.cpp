/*
 * Turns how a batch ended, plus the completion options, into the window's message and actions. A
 * start failure or a cancel returns early, so the completion options only ever apply to a
 * completed batch.
 */
#include "BatchCompletion.h"

CompletionActions CompletionActions::For(const ConversionBatch::BatchEnd &end,
                                         const CompletionOptions &options)
{
    CompletionActions actions;
    switch (end.outcome) {
    case ConversionBatch::Outcome::StartFailed:
        actions.message = end.startError;
        return actions;
    case ConversionBatch::Outcome::Cancelled:
        // A quiet cancel leaves both message and caption empty, so nothing is shown.
        if (!end.quiet) {
            actions.message = ConversionBatch::CanceledText();
            actions.caption = QStringLiteral("Cancel");
        }
        return actions;
    case ConversionBatch::Outcome::Completed:
        break;
    }
    // Turning off or exiting replaces the message: no text is set and the output folder is not
    // opened, even with openDir.
    if (options.turnOff || options.exit) {
        // The progress display stays in view while the program closes.
        actions.powerOff = options.turnOff;
        actions.closeProgram = true;
        return actions;
    }
    actions.message =
        end.failed == 0
            ? ConversionBatch::CompletedText()
            : QStringLiteral("The conversion is completed, but %1 of %2 tasks failed. "
                             "Point at a \"Failed\" status to see the encoder's last lines.")
                  .arg(end.failed)
                  .arg(end.taskCount);
    actions.caption = QStringLiteral("Complete");
    actions.openOutputDirectory = options.openDir;
    return actions;
}
