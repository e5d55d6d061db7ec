#include "LoadedProfile.h"

#include <QFileInfo>

ProfileReadResult LoadedProfile::Load(const QString &path)
{
    // Taken before the read: a change made while the file is read shows as
    // a different stamp at the next Start, never the other way round.
    const FileStamp stamp = StampOf(path);
    ProfileReadResult read = ReadProfile(path);
    // One that cannot be used leaves the kept one: it is only ever used for
    // its own file, unchanged.
    if (read.ok()) {
        m_kept = true;
        m_path = path;
        m_stamp = stamp;
        m_profile = read.profile;
    }
    return read;
}

Result<QString> LoadedProfile::ArgumentText(const QString &path, const EditorValues &shown)
{
    if (m_kept && path == m_path && StampOf(path) == m_stamp)
        return ProfileArgumentText(m_profile, shown);
    // The file is read as it is now; when it can be used it is the one kept
    // from now on, so the next Start need not read it again.
    return ArgumentTextOfRead(Load(path), shown);
}

LoadedProfile::FileStamp LoadedProfile::StampOf(const QString &path)
{
    const QFileInfo info(path);
    FileStamp stamp;
    stamp.exists = info.isFile();
    if (!stamp.exists)
        return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified();
    stamp.changed = info.metadataChangeTime();
    return stamp;
}
