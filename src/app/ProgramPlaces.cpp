#include "ProgramPlaces.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString PreferencesName = QStringLiteral("Preferences.ini");
const QString EncoderName = QStringLiteral("wmaspi.dll");
const QString UserFolderName = QStringLiteral("korvel");

// The install layout, relative to the folder of the executables; the build
// passes what the install rules use, so both agree.
const QString DataFromBin = QStringLiteral(KORVEL_DATA_FROM_BIN);
const QString EncoderFromBin = QStringLiteral(KORVEL_ENCODER_FROM_BIN);

QString folderPath(const QString &path)
{
    return EnsureTrailingSeparator(QDir::cleanPath(path));
}

QString homeDir(const QProcessEnvironment &environment)
{
    const QString home = environment.value(QStringLiteral("HOME"));
    return folderPath(QDir::isAbsolutePath(home) ? home : QDir::homePath());
}

// An XDG base folder: the variable when it holds an absolute path (the
// standard says a relative one is to be ignored), else its default under
// the home folder.
QString baseDir(const QProcessEnvironment &environment, const QString &variable,
                const QString &fallbackUnderHome)
{
    const QString value = environment.value(variable);
    if (QDir::isAbsolutePath(value))
        return folderPath(value);
    return homeDir(environment) + fallbackUnderHome + u'/';
}

// The value of a line NAME="VALUE" of user-dirs.dirs, as the shell that
// xdg-user-dir sources it with reads it: the quotes removed, a backslash
// keeping the next character, and "$HOME" at the front standing for the home
// folder. Empty for anything else: the file is the user's to edit and may
// hold anything.
QString userDirValue(const QString &line, const QString &name, const QString &home)
{
    const QString trimmed = line.trimmed();
    const QString prefix = name + QStringLiteral("=\"");
    if (!trimmed.startsWith(prefix) || !trimmed.endsWith(u'"') ||
        trimmed.size() < prefix.size() + 1)
        return {};
    const QString quoted = trimmed.mid(prefix.size(), trimmed.size() - prefix.size() - 1);
    QString value;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == u'\\' && i + 1 < quoted.size()) {
            value += quoted[++i];
            continue;
        }
        // An unescaped quote ends the word early: not a line xdg-user-dirs
        // writes, so not one to guess at.
        if (quoted[i] == u'"')
            return {};
        value += quoted[i];
    }
    const QString homeVariable = QStringLiteral("$HOME");
    if (value == homeVariable || value.startsWith(homeVariable + u'/'))
        return home + value.mid(homeVariable.size() + 1);
    return QDir::isAbsolutePath(value) ? value : QString();
}

} // namespace

ProgramPlaces ProgramPlaces::Find(const QString &executableDir)
{
    return Find(executableDir, QProcessEnvironment::systemEnvironment());
}

ProgramPlaces ProgramPlaces::Find(const QString &executableDir,
                                  const QProcessEnvironment &environment)
{
    ProgramPlaces places;
    places.m_programDir = EnsureTrailingSeparator(executableDir);
    const QString factoryDir = folderPath(places.m_programDir + DataFromBin);
    const bool ownData = QFileInfo::exists(places.m_programDir + PreferencesName) ||
                         QFileInfo::exists(ProfileDirOf(places.m_programDir));
    places.m_installed = !ownData && QFileInfo(factoryDir + PreferencesName).isFile();
    if (!places.m_installed) {
        places.m_encoderPath = places.m_programDir + EncoderName;
        places.m_factoryDir = places.m_programDir;
        places.m_preferencesDir = places.m_programDir;
        places.m_userProfileDir = ProfileDirOf(places.m_programDir);
        places.m_defaultOutputDir = places.m_programDir;
        return places;
    }
    places.m_encoderPath = folderPath(places.m_programDir + EncoderFromBin) + EncoderName;
    places.m_factoryDir = factoryDir;
    places.m_preferencesDir =
        baseDir(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")) +
        UserFolderName + u'/';
    places.m_userProfileDir = ProfileDirOf(
        baseDir(environment, QStringLiteral("XDG_DATA_HOME"), QStringLiteral(".local/share")) +
        UserFolderName + u'/');
    places.m_defaultOutputDir = VideosDir(environment);
    return places;
}

QString ProgramPlaces::PreferencesFile() const
{
    return m_preferencesDir + PreferencesName;
}

QString ProgramPlaces::BatchJournalFile() const
{
    return m_preferencesDir + QStringLiteral("Batch.journal");
}

QString ProgramPlaces::FactoryPreferencesFile() const
{
    return m_factoryDir + PreferencesName;
}

QStringList ProgramPlaces::ProfileDirs() const
{
    const QString factory = ProfileDirOf(m_factoryDir);
    if (m_userProfileDir == factory)
        return {factory};
    return {m_userProfileDir, factory};
}

QString ProgramPlaces::SaveAsDir() const
{
    return m_installed ? m_userProfileDir : QString();
}

QString ProgramPlaces::HelpFile() const
{
    return m_factoryDir + QStringLiteral("Velunor.chm");
}

Result<void> ProgramPlaces::PrepareUserFolders() const
{
    if (!m_installed)
        return {};
    for (const QString &folder : {m_preferencesDir, m_userProfileDir}) {
        if (!QDir().mkpath(folder)) {
            return Result<void>::Failure(
                QStringLiteral("The folder \"%1\" could not be created.").arg(folder));
        }
    }
    // Anything at the user's name, even something the program could not
    // read, is the user's: only a missing file is made.
    if (QFileInfo::exists(PreferencesFile()) || QFileInfo(PreferencesFile()).isSymLink())
        return {};
    QFile factory(FactoryPreferencesFile());
    if (!factory.open(QIODevice::ReadOnly)) {
        return Result<void>::Failure(QStringLiteral("Cannot open file \"%1\". %2")
                                         .arg(FactoryPreferencesFile(), factory.errorString()));
    }
    const QByteArray text = factory.readAll();
    // Written anew rather than copied, so the copy takes the user's own
    // permissions and not the read-only ones of the installed file.
    QSaveFile copy(PreferencesFile());
    if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size() || !copy.flush() ||
        !copy.commit()) {
        return Result<void>::Failure(QStringLiteral("Cannot create file \"%1\". %2")
                                         .arg(PreferencesFile(), copy.errorString()));
    }
    return {};
}

QString ProgramPlaces::ProfileDirOf(const QString &folder)
{
    return EnsureTrailingSeparator(folder) + QStringLiteral("Profiles") + QDir::separator();
}

QString ProgramPlaces::VideosDir(const QProcessEnvironment &environment)
{
    const QString home = homeDir(environment);
    QFile file(baseDir(environment, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")) +
               QStringLiteral("user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return home;
    // The shell takes the last assignment of a name.
    QString videos;
    // A file of this kind is a few lines; anything longer is not one.
    const QByteArray text = file.read(64 * 1024);
    for (const QByteArray &line : text.split('\n')) {
        const QString value =
            userDirValue(QString::fromUtf8(line), QStringLiteral("XDG_VIDEOS_DIR"), home);
        if (!value.isEmpty())
            videos = value;
    }
    if (videos.isEmpty() || !QFileInfo(videos).isDir())
        return home;
    return folderPath(videos);
}
