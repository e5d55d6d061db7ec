#pragma once

#include "EncoderArgs.h"
#include "Profile.h"

#include <QDateTime>
#include <QString>

// The profile the parameter editors were filled from, kept with what its
// file looked like when it was read. Start assembles the arguments from it
// without reading the file again (a profile of many parameters takes a
// while to read); a file that is not the one kept, or that changed or
// vanished since, is read anew at Start as if nothing were kept, so the
// arguments are always those of the file as it is now.
class LoadedProfile
{
public:
    // Reads the profile at path; one that can be used is kept in place of
    // the one kept before.
    ProfileReadResult Load(const QString &path);
    // The arguments of the profile at path for what the editors show, from
    // the kept profile while its file is unchanged.
    Result<QString> ArgumentText(const QString &path, const EditorValues &shown);

private:
    // What tells one state of a file from another without reading it. A
    // save replaces the file through a rename, which changes the change
    // time even when size and modification time stay.
    struct FileStamp
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;

        bool operator==(const FileStamp &other) const = default;
    };
    static FileStamp StampOf(const QString &path);

    bool m_kept = false;
    QString m_path;
    FileStamp m_stamp;
    Profile m_profile;
};
