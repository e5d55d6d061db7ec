#pragma once

#include <QByteArray>
#include <QString>

// What ffprobe reports for the files the installed profiles make.
namespace ProfileOutputs {

// The codec name ffprobe reports for what an ffmpeg encoder writes; empty for
// an encoder the installed profiles do not use.
QString CodecOfEncoder(const QString &encoder);

// The container ffprobe reports for an output type, and a mark that tells
// containers of one family apart: the brand of an MP4 or QuickTime file, the
// document type at the head of a Matroska or WebM file.
struct Container
{
    QString formatName;
    QString brand;
    QByteArray docType;
};
// An empty format name for a type the installed profiles do not make.
Container ContainerOfType(const QString &type);

} // namespace ProfileOutputs
