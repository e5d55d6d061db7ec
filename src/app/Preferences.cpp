#include "Preferences.h"

#include "ProgramPlaces.h"
#include "TNewInifile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString MainSection = QStringLiteral("Main");
const QString DefaultSection = QStringLiteral("Default");
const QString OutputPathKey = QStringLiteral("Output Path");
const QString ProfileKey = QStringLiteral("Profile");
const QString ProfileNameKey = QStringLiteral("Profile Name");
const QString ChunkLengthKey = QStringLiteral("Chunk Length");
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

void writeGeneral(TNewInifile &store, const QString &outputPath, const GeneralOptions *options)
{
    store.WriteString(MainSection, OutputPathKey, outputPath);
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

// Why the file the store read holds no preferences the program may use or
// write into; empty when it does (a missing file counts as usable: the first
// save creates it). empty is set for a file without a byte in it, which a
// save may fill since nothing in it can be lost.
QString unusable(const TNewInifile &store, bool *empty)
{
    *empty = false;
    if (!store.errorString().isEmpty())
        return store.errorString();
    const QFileInfo info(store.fileName());
    if (!info.exists())
        return {};
    if (info.size() == 0) {
        *empty = true;
        return QStringLiteral("The preferences file \"%1\" is empty.").arg(store.fileName());
    }
    const int foreign = store.FirstForeignLine();
    if (foreign < 0)
        return {};
    // Enough of the line to find it, without the bytes a message cannot show.
    QString shown = QString::fromUtf8(store.lines().at(foreign).left(40));
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = u'?';
    }
    return QStringLiteral("The preferences file \"%1\" cannot be read: line %2 (\"%3\") is no "
                          "line of preferences; the file may be cut off or damaged.")
        .arg(store.fileName())
        .arg(foreign + 1)
        .arg(shown);
}

// What the user reads when the preferences could not be read: why, and what
// the program does instead.
QString notRead(const QString &why, bool empty)
{
    return why + (empty ? QStringLiteral(" The defaults are used.")
                        : QStringLiteral(" The defaults are used, and the file is left as it is."));
}

} // namespace

PreferencesFile::PreferencesFile(const QString &programDir)
    : m_fileName(FileName(programDir)), m_factoryFileName(m_fileName),
      m_defaultOutputPath(programDir)
{
}

PreferencesFile::PreferencesFile(const ProgramPlaces &places)
    : m_fileName(places.PreferencesFile()), m_factoryFileName(places.FactoryPreferencesFile()),
      m_defaultOutputPath(places.DefaultOutputDir()), m_keepsProfileName(places.Installed())
{
}

QString PreferencesFile::FileName(const QString &programDir)
{
    return programDir + QStringLiteral("Preferences.ini");
}

bool PreferencesFile::ReadMain(MainPreferences *values)
{
    TNewInifile store(m_fileName);
    bool empty = false;
    if (const QString why = unusable(store, &empty); !why.isEmpty()) {
        *values = MainPreferences();
        values->outputPath = m_defaultOutputPath;
        m_error = notRead(why, empty);
        return false;
    }
    values->outputPath = store.ReadString(MainSection, OutputPathKey, m_defaultOutputPath);
    values->profile = store.ReadInteger(MainSection, ProfileKey, 0);
    values->profileName = store.ReadString(MainSection, ProfileNameKey, QString());
    values->options = readOptions(store, MainSection, GeneralOptions());
    values->chunkLength = std::clamp(store.ReadInteger(MainSection, ChunkLengthKey, 0), 0, 9999);
    const bool released = store.Free();
    m_error = store.errorString();
    return released;
}

bool PreferencesFile::ReadDefaults(QString *outputPath, GeneralOptions *options)
{
    GeneralOptions fallback;
    fallback.autoOpenDir = false;
    TNewInifile store(m_factoryFileName);
    bool empty = false;
    if (const QString why = unusable(store, &empty); !why.isEmpty()) {
        *outputPath = m_defaultOutputPath;
        *options = fallback;
        m_error = notRead(why, empty);
        return false;
    }
    *outputPath = store.ReadString(DefaultSection, OutputPathKey, m_defaultOutputPath);
    *options = readOptions(store, DefaultSection, fallback);
    const bool released = store.Free();
    m_error = store.errorString();
    return released;
}

QString PreferencesFile::ReadVersion() const
{
    TNewInifile store(m_factoryFileName);
    const QString version =
        store.ReadString(MainSection, QStringLiteral("Version"), QStringLiteral("3.0"));
    // Only read, so nothing to save.
    store.Free();
    return version;
}

bool PreferencesFile::writable(const TNewInifile &store)
{
    // A file that could not be read is never written into: what it held
    // may be the user's to recover. An empty one holds nothing to lose.
    bool empty = false;
    const QString why = unusable(store, &empty);
    if (why.isEmpty() || empty)
        return true;
    m_error = notSaved(why);
    return false;
}

bool PreferencesFile::WriteMain(int profile, const QString &profileName, const QString &outputPath,
                                const GeneralOptions *options)
{
    TNewInifile store(m_fileName);
    if (!writable(store))
        return false;
    store.WriteInteger(MainSection, ProfileKey, profile);
    if (m_keepsProfileName)
        store.WriteString(MainSection, ProfileNameKey, profileName);
    writeGeneral(store, outputPath, options);
    const bool released = store.Free();
    m_error = released ? QString() : notSaved(store.errorString());
    return released;
}

bool PreferencesFile::WriteGeneral(const QString &outputPath, const GeneralOptions &options)
{
    TNewInifile store(m_fileName);
    if (!writable(store))
        return false;
    writeGeneral(store, outputPath, &options);
    const bool released = store.Free();
    m_error = released ? QString() : notSaved(store.errorString());
    return released;
}
