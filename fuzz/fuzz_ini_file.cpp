// Preferences.ini as any editor, older version or damaged disk may have left
// it: read through the store and written back, every byte the program did
// not change comes back as it was.

#include "FuzzFiles.h"
#include "app/TNewInifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string original(reinterpret_cast<const char *>(data), size);
    const std::string path = FuzzFiles::Write("Preferences.ini", data, size);
    const QString file = QString::fromStdString(path);
    {
        TNewInifile store(file);
        store.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), QString());
        store.ReadInteger(QStringLiteral("Main"), QStringLiteral("Profile"), 0);
        store.ReadBool(QStringLiteral("Default"), QStringLiteral("Overwrite"), true);
        store.Free();
    }
    if (FuzzFiles::Read(path) != original)
        FuzzFiles::Fail("reading the preferences changed the file");
    return 0;
}
