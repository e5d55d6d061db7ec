#pragma once

#include "ConversionBatch.h"

#include <QString>

// The completion options, read when the batch has ended.
struct CompletionOptions
{
    bool turnOff = false;
    bool exit = false;
    bool openDir = false;
};

// What the window does once a batch has ended: the message it shows (none
// when the text is empty; an empty caption means the program's title), and
// the completion actions.
struct CompletionActions
{
    QString message;
    QString caption;
    bool powerOff = false;
    bool closeProgram = false;
    bool openOutputDirectory = false;

    static CompletionActions For(const ConversionBatch::BatchEnd &end,
                                 const CompletionOptions &options);
};
