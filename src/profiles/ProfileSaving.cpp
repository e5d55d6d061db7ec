/*
 * Turns the values shown in the editors into key writes on a profile file and saves them, either
 * in place or as a copy under another name. SaveProfile reads the file first so that one the
 * program cannot load is refused, then writes the keys from ProfileWrites through the INI store.
 * SaveProfileAs copies the source's bytes into a temporary file, runs SaveProfile on that copy,
 * and only then replaces the target as a whole; saving onto the source's own file goes straight to
 * SaveProfile.
 */
#include "ProfileSaving.h"

#include "app/TNewInifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

Result<ProfileSave> failed(const QString &error)
{
    return Result<ProfileSave>::Failure(error);
}

QString saveAsError(const QString &target, const QString &reason)
{
    return QStringLiteral("The profile could not be saved as \"%1\".\n%2")
        .arg(QDir::toNativeSeparators(target), reason);
}

// A path that does not exist has an empty canonical path, so a new target never counts as the
// source, while another spelling of the source's path, or a link to it, does.
bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

QList<ProfileKeyWrite> ProfileWrites(const Profile &profile, const EditorValues &shown)
{
    QList<ProfileKeyWrite> writes;
    for (const ProfileParameter &p : profile.parameters) {
        if (p.readOnly || !shown.Contains(p.sort, p.name))
            continue;
        const QString text = shown.Value(p.sort, p.name);
        if (p.kind() == ProfileParameter::Kind::Pick) {
            const QStringList captions = p.captions();
            for (qsizetype k = 0; k < captions.size(); ++k) {
                // Only the first caption that matches counts: captions {"Low", "High"} and shown
                // text "high" give Index "1".
                if (captions[k].compare(text, Qt::CaseInsensitive) == 0) {
                    writes.append({p.name, QStringLiteral("Index"), QString::number(k)});
                    break;
                }
            }
        } else {
            // As the store will write it, so the list says what the file gets.
            const QString stored = TNewInifile::StorableValue(text);
            writes.append({p.name, QStringLiteral("Caption"), stored});
            writes.append({p.name, QStringLiteral("Value"), stored});
        }
    }
    return writes;
}

Result<ProfileSave> SaveProfile(const QString &path, const EditorValues &shown)
{
    const ProfileReadResult read = ReadProfile(path);
    // Returned before the store is made, so nothing is written for a vanished file.
    if (read.status == ProfileReadResult::Status::Missing)
        return ProfileSave::Missing;
    if (!read.ok())
        return failed(read.error);
    TNewInifile store(path);
    for (const ProfileKeyWrite &write : ProfileWrites(read.profile, shown))
        store.WriteString(write.section, write.key, write.value);
    if (const Result<void> saved = store.Save(); !saved.ok())
        return failed(saved.error());
    return ProfileSave::Saved;
}

Result<ProfileSave> SaveProfileAs(const QString &source, const QString &target,
                                  const EditorValues &shown)
{
    if (!QFileInfo(source).isFile())
        return ProfileSave::Missing;
    if (sameFile(source, target))
        return SaveProfile(target, shown);
    const ProfileReadResult read = ReadProfile(source);
    // Only a malformed source stops here; the copy below takes its raw bytes, so the target starts
    // as the source's exact text.
    if (read.status == ProfileReadResult::Status::Malformed)
        return failed(read.error);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(saveAsError(target, in.errorString()));
    const QByteArray original = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return failed(saveAsError(target, in.errorString()));

    // The values go into a working copy first, so the target is written
    // once, whole, and only when everything before has worked.
    QTemporaryFile work(QDir::tempPath() + QStringLiteral("/profile-XXXXXX.apf"));
    if (!work.open() || work.write(original) != original.size() || !work.flush())
        return failed(saveAsError(target, work.errorString()));
    work.close();
    // The copy goes through the same save as an in-place one; its errors name the temporary file,
    // so they are wrapped with the target's name.
    const Result<ProfileSave> saved = SaveProfile(work.fileName(), shown);
    if (!saved.ok())
        return failed(saveAsError(target, saved.error()));
    QFile edited(work.fileName());
    if (!edited.open(QIODevice::ReadOnly))
        return failed(saveAsError(target, edited.errorString()));
    const QByteArray text = edited.readAll();

    // Written beside the target and renamed over it: a failure leaves the
    // target as it was.
    QSaveFile out(target);
    // Without this, QSaveFile may write straight into the target when it cannot make its file
    // beside it, and a failure would leave the target half written.
    out.setDirectWriteFallback(false);
    // A failed flush must stop the rename: commit() alone would replace the
    // target with a cut-off copy.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush() ||
        !out.commit())
        return failed(saveAsError(target, out.errorString()));
    return ProfileSave::Saved;
}
