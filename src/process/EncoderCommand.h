#pragma once

#include <QString>
#include <QStringList>

// The encoder's command line in its two forms: the text the program shows
// and logs (it begins with a blank, paths between double quotes), and the
// same arguments as the child receives them, each path whole whatever
// characters it holds.
struct EncoderCommand
{
    QString text;
    QStringList arguments;

    // " -i " Q input Q
    static EncoderCommand Probe(const QString &inputPath);
    // " --probe-group", then " -i " Q input Q for each input: one encoder
    // run probes them all.
    static EncoderCommand ProbeGroup(const QStringList &inputPaths);
    // " -y -i " Q input Q argumentText trimText " " Q output Q; the argument
    // and trim texts are split at blanks as a Windows command line is.
    // Without replace there is no "-y": the encoder then never replaces a
    // file, also one that another process writes meanwhile, and saves under
    // the next free numbered name instead.
    static EncoderCommand Conversion(const QString &inputPath, const QString &argumentText,
                                     const QString &trimText, const QString &outputPath,
                                     bool replace = true);
    // Arguments made elsewhere, passed as they stand; the text shows them
    // as a Windows command line would, each between double quotes.
    static EncoderCommand Arguments(const QStringList &arguments);
};
