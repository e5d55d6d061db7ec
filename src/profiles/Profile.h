#pragma once

#include "ParameterSort.h"

#include <QList>
#include <QString>
#include <QStringList>

// The items of a comma-terminated list: every comma ends one item, taken
// character for character (an empty item stays empty); text after the last
// comma is not an item. "A,B," gives "A" and "B"; "A,B" gives "A" alone.
QStringList SplitList(const QString &text);

// One parameter of a profile, with the defaults its file falls back to when a
// key is absent.
struct ProfileParameter
{
    // Pick: chosen from the caption list. Free: typed. Fixed: neither; the
    // stored value is passed whatever the editor shows.
    enum class Kind { Pick, Free, Fixed };

    QString name;
    int sort = -1; // a ParameterSort in a profile that reads
    bool readOnly = false;
    QString cmd;
    bool list = true;
    QString caption;
    QString value;
    int index = 0;

    Kind kind() const;
    QStringList captions() const { return SplitList(caption); }
    QStringList values() const { return SplitList(value); }
    // What a freshly loaded editor shows: the caption at index for a pick
    // parameter, the caption text itself otherwise.
    QString shownValue() const;
};

// A profile file read whole: its output type and its parameters in order.
struct Profile
{
    QString type = QStringLiteral("mp4");
    QList<ProfileParameter> parameters;
};

// The outcome of reading a profile file.
struct ProfileReadResult
{
    enum class Status { Read, Missing, Malformed };

    Status status = Status::Missing;
    Profile profile;
    // Malformed: what is wrong, naming the file and, where it is one
    // parameter's fault, the parameter.
    QString error;

    bool ok() const { return status == Status::Read; }
};

// Reads the profile at path through the INI store and checks that every
// parameter can be shown and turned into arguments. A profile that passes
// can be loaded and assembled without an index ever leaving its list. The
// file is only read: nothing is written back.
ProfileReadResult ReadProfile(const QString &path);
