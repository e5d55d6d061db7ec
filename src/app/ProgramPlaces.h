#pragma once

#include "Result.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where the program finds its own files and keeps the user's, decided once
// from the folder the executable runs from. Every front end and every test
// asks here rather than joining paths of its own.
//
// Two layouts:
// - Portable: the executable's folder holds everything (the encoder
//   program, Preferences.ini, Profiles/, the help file), and the program
//   reads and writes there, as the build's program folder does. A folder that
//   cannot be written stays portable: saving then fails and says so.
// - Installed: the executable sits in PREFIX/bin, the factory files
//   (Preferences.ini, Profiles/, the help file) in PREFIX/share/korvel and the
//   encoder program in PREFIX/lib/korvel, found relative to the executable so
//   any prefix works. The factory files are never written: each user keeps
//   Preferences.ini in $XDG_CONFIG_HOME/korvel/ and their own profiles in
//   $XDG_DATA_HOME/korvel/Profiles/, and converts into their videos folder
//   unless they choose another.
// An executable folder that holds Preferences.ini or Profiles/ of its own is
// portable whatever lies beside it.
class ProgramPlaces
{
public:
    // The places of an executable in executableDir, with the user's folders
    // taken from environment (HOME and the XDG variables).
    static ProgramPlaces Find(const QString &executableDir, const QProcessEnvironment &environment);
    // The same with this process's environment.
    static ProgramPlaces Find(const QString &executableDir);

    bool Installed() const { return m_installed; }

    // Every folder below ends with a separator.
    // The folder the executable runs from.
    const QString &ProgramDir() const { return m_programDir; }
    const QString &EncoderPath() const { return m_encoderPath; }
    // The factory Preferences.ini, Profiles/ and help file: the program
    // folder itself when portable.
    const QString &FactoryDir() const { return m_factoryDir; }
    // The preferences the program reads and writes ("Main"), and the factory
    // file that holds the version and the "Default" section; one file when
    // portable.
    QString PreferencesFile() const;
    QString FactoryPreferencesFile() const;
    // The window's record of the batch it runs, beside its preferences.
    QString BatchJournalFile() const;
    // The folders profiles are listed from, the one a profile is saved into
    // first; a profile in an earlier folder stands in for one of the same
    // name in a later one. One folder when portable.
    QStringList ProfileDirs() const;
    const QString &UserProfileDir() const { return m_userProfileDir; }
    // Where the save dialog of "Save as" opens: the user's profile folder
    // when installed; empty (the dialog's own choice) when portable.
    QString SaveAsDir() const;
    // The output folder when the preferences name none.
    const QString &DefaultOutputDir() const { return m_defaultOutputDir; }
    QString HelpFile() const;

    // Installed: makes the user's folders and, when the user has none yet,
    // their Preferences.ini as a copy of the factory file; what exists is
    // left as it is. Portable: nothing to do. Fails, with the reason, when a
    // folder or the file could not be made; the program then runs on the
    // factory files and says so when a save fails.
    Result<void> PrepareUserFolders() const;

    // The "Profiles" folder inside folder (which ends with a separator).
    static QString ProfileDirOf(const QString &folder);
    // The user's videos folder as xdg-user-dir names it in
    // $XDG_CONFIG_HOME/user-dirs.dirs, when it exists; else the home folder.
    static QString VideosDir(const QProcessEnvironment &environment);

private:
    bool m_installed = false;
    QString m_programDir;
    QString m_encoderPath;
    QString m_factoryDir;
    QString m_preferencesDir;
    QString m_userProfileDir;
    QString m_defaultOutputDir;
};
