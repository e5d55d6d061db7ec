#pragma once

#include <QString>

class ProgramPlaces;
class TNewInifile;

// The five general options of the settings dialog, with the defaults a
// first run shows.
struct GeneralOptions
{
    int synMode = 0; // index into "Auto", "Force Mode", "Progressive Mode"
    bool autoOpenDir = true;
    bool autoExit = false;
    bool autoTurnOff = false;
    bool overwrite = true;

    bool operator==(const GeneralOptions &) const = default;
};

// The values of section "Main" that the windows hold while the program runs.
struct MainPreferences
{
    QString outputPath;
    int profile = 0;
    // The selected profile's name, kept beside its position by an installed
    // copy (ProfileCatalogue::StoredProfileIndex); empty when the file holds
    // none.
    QString profileName;
    GeneralOptions options;
    // korvel-batch converts files longer than twice this many seconds in
    // chunks of about this length; 0, the default: never. The window's batch
    // runs one task at a time, which chunks would not speed up.
    int chunkLength = 0;
};

// Preferences.ini: the program folder's in a portable copy, the user's in an
// installed one (ProgramPlaces decides). Every call opens the store, reads
// or writes its keys and releases it at once, so no store stays open between
// two user actions. Reading never writes the file. A call returns false when
// the store could not read or write the file; errorString() then says why,
// and what was read falls back to the defaults. A failed write leaves the
// file as it was, and its message says so. A file that is empty, or holds a
// line no INI text holds (cut off, or bytes of no text), gives the defaults
// as an unreadable one does; of these only the empty one is written into.
class PreferencesFile
{
public:
    // The file of a portable program folder.
    explicit PreferencesFile(const QString &programDir);
    explicit PreferencesFile(const ProgramPlaces &places);

    static QString FileName(const QString &programDir);

    // Section "Main", with the default output folder (the program folder
    // when portable) as the output path's default.
    bool ReadMain(MainPreferences *values);
    // Section "Default" of the factory file, the factory values behind "Load
    // Default" (the program never writes it). Its fallbacks differ from
    // those of "Main": "Auto Open Dir" is false.
    bool ReadDefaults(QString *outputPath, GeneralOptions *options);
    // The program's version text, "Version" of the factory file's "Main":
    // a user's copy of the preferences keeps the version it was made with.
    // "3.0" when the file does not say; a file that cannot be read is
    // reported when the preferences are read.
    QString ReadVersion() const;
    // What the main window writes when it closes: "Profile", in an
    // installed copy "Profile Name" (profileName), "Output Path" and, when
    // options is given, the general options, in that order. A new section
    // therefore lists them in the reverse order, since the store puts each
    // new key right under the header. A portable program folder's file keeps
    // the keys it has always had.
    bool WriteMain(int profile, const QString &profileName, const QString &outputPath,
                   const GeneralOptions *options);
    // What OK in the settings dialog writes: "Output Path", then the options.
    bool WriteGeneral(const QString &outputPath, const GeneralOptions &options);

    QString errorString() const { return m_error; }

private:
    // False, with the reason in m_error, for a file that must not be
    // written into.
    bool writable(const TNewInifile &store);

    QString m_fileName;
    QString m_factoryFileName;
    QString m_defaultOutputPath;
    bool m_keepsProfileName = false;
    QString m_error;
};
