#include "EncoderCommand.h"

#include "WindowsCommandLine.h"

#include "EncoderContract.h"

namespace {

// The command text shows each path between double quotes, as a Windows
// command line would carry it.
QString quotedPath(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

EncoderCommand EncoderCommand::Probe(const QString &inputPath)
{
    return {QStringLiteral(" -i ") + quotedPath(inputPath), {QStringLiteral("-i"), inputPath}};
}

EncoderCommand EncoderCommand::ProbeGroup(const QStringList &inputPaths)
{
    EncoderCommand command{QLatin1Char(' ') + QLatin1String(EncoderContract::ProbeGroupFlag),
                           {QLatin1String(EncoderContract::ProbeGroupFlag)}};
    for (const QString &path : inputPaths) {
        const EncoderCommand one = Probe(path);
        command.text += one.text;
        command.arguments += one.arguments;
    }
    return command;
}

EncoderCommand EncoderCommand::Conversion(const QString &inputPath, const QString &argumentText,
                                          const QString &trimText, const QString &outputPath,
                                          bool replace)
{
    EncoderCommand command;
    command.text = (replace ? QStringLiteral(" -y -i ") : QStringLiteral(" -i ")) +
                   quotedPath(inputPath) + argumentText + trimText + QLatin1Char(' ') +
                   quotedPath(outputPath);
    // The paths travel as arguments of their own, never through the split:
    // a path may hold blanks, quotes or a leading dash and still arrives whole.
    if (replace)
        command.arguments << QStringLiteral("-y");
    command.arguments << QStringLiteral("-i") << inputPath
                      << SplitWindowsArguments(argumentText + trimText) << outputPath;
    return command;
}

EncoderCommand EncoderCommand::Arguments(const QStringList &arguments)
{
    EncoderCommand command;
    for (const QString &argument : arguments)
        command.text += QLatin1Char(' ') + quotedPath(argument);
    command.arguments = arguments;
    return command;
}
