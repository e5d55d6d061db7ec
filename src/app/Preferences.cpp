#include "Preferences.h"

#include "TNewInifile.h"

namespace {

const QString MainSection = QStringLiteral("Main");
const QString DefaultSection = QStringLiteral("Default");
const QString OutputPathKey = QStringLiteral("Output Path");
const QString ProfileKey = QStringLiteral("Profile");
const QString SynModeKey = QStringLiteral("Syn Mode");
const QString AutoOpenDirKey = QStringLiteral("Auto Open Dir");
const QString AutoExitKey = QStringLiteral("Auto Exit");
const QString AutoTurnOffKey = QStringLiteral("Auto Turn Off");
const QString OverwriteKey = QStringLiteral("Overwrite");

GeneralOptions readOptions(const TNewInifile &store, const QString &section,
                           const GeneralOptions &fallback)
{
    GeneralOptions options;
    options.synMode = store.ReadInteger(section, SynModeKey, fallback.synMode);
    options.autoOpenDir = store.ReadBool(section, AutoOpenDirKey, fallback.autoOpenDir);
    options.autoExit = store.ReadBool(section, AutoExitKey, fallback.autoExit);
    options.autoTurnOff = store.ReadBool(section, AutoTurnOffKey, fallback.autoTurnOff);
    options.overwrite = store.ReadBool(section, OverwriteKey, fallback.overwrite);
    return options;
}

// A line break would split the key's line and could turn the rest of the
// path into a line of its own, even a section header, so the keys below it
// would be lost. No folder name the user means holds one.
QString singleLine(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

void writeGeneral(TNewInifile &store, const QString &outputPath, const GeneralOptions *options)
{
    store.WriteString(MainSection, OutputPathKey, singleLine(outputPath));
    if (!options)
        return;
    store.WriteInteger(MainSection, SynModeKey, options->synMode);
    store.WriteBool(MainSection, AutoOpenDirKey, options->autoOpenDir);
    store.WriteBool(MainSection, AutoExitKey, options->autoExit);
    store.WriteBool(MainSection, AutoTurnOffKey, options->autoTurnOff);
    store.WriteBool(MainSection, OverwriteKey, options->overwrite);
}

// What the user reads when the preferences could not be saved: the store's
// reason, and that nothing already saved was lost.
QString notSaved(const QString &storeError)
{
    return QStringLiteral("The preferences could not be saved.\n\n%1\n\nThe file keeps the "
                          "preferences saved before.")
        .arg(storeError);
}

} // namespace

PreferencesFile::PreferencesFile(const QString &programDir) : m_programDir(programDir) {}

QString PreferencesFile::FileName(const QString &programDir)
{
    return programDir + QStringLiteral("Preferences.ini");
}

bool PreferencesFile::ReadMain(MainPreferences *values)
{
    TNewInifile store(FileName(m_programDir));
    values->outputPath = store.ReadString(MainSection, OutputPathKey, m_programDir);
    values->profile = store.ReadInteger(MainSection, ProfileKey, 0);
    values->options = readOptions(store, MainSection, GeneralOptions());
    const bool released = store.Free();
    m_error = store.errorString();
    return released;
}

bool PreferencesFile::ReadDefaults(QString *outputPath, GeneralOptions *options)
{
    GeneralOptions fallback;
    fallback.autoOpenDir = false;
    TNewInifile store(FileName(m_programDir));
    *outputPath = store.ReadString(DefaultSection, OutputPathKey, m_programDir);
    *options = readOptions(store, DefaultSection, fallback);
    const bool released = store.Free();
    m_error = store.errorString();
    return released;
}

bool PreferencesFile::WriteMain(int profile, const QString &outputPath,
                                const GeneralOptions *options)
{
    TNewInifile store(FileName(m_programDir));
    store.WriteInteger(MainSection, ProfileKey, profile);
    writeGeneral(store, outputPath, options);
    const bool released = store.Free();
    m_error = released ? QString() : notSaved(store.errorString());
    return released;
}

bool PreferencesFile::WriteGeneral(const QString &outputPath, const GeneralOptions &options)
{
    TNewInifile store(FileName(m_programDir));
    writeGeneral(store, outputPath, &options);
    const bool released = store.Free();
    m_error = released ? QString() : notSaved(store.errorString());
    return released;
}
