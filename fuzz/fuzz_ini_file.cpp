// Preferences.ini as any editor, older version or damaged disk may have left
// it. Read through the store, it is not written at all; written back with one
// key added, every line that was read comes back byte for byte, in its place,
// and the byte order mark with them.

#include "FuzzFiles.h"
#include "app/TNewInifile.h"

namespace {

const QString Section = QStringLiteral("Korvel Fuzz Check");
const QString Key = QStringLiteral("Added");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string original(reinterpret_cast<const char *>(data), size);
    const std::string path = FuzzFiles::Write("Preferences.ini", data, size);
    const QString file = QString::fromStdString(path);

    QList<QByteArray> readLines;
    {
        TNewInifile store(file);
        store.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), QString());
        store.ReadInteger(QStringLiteral("Main"), QStringLiteral("Profile"), 0);
        store.ReadBool(QStringLiteral("Default"), QStringLiteral("Overwrite"), true);
        readLines = store.lines();
        if (!store.Free())
            FuzzFiles::Fail("a store that was only read failed to release");
    }
    if (FuzzFiles::Read(path) != original)
        FuzzFiles::Fail("reading the preferences changed the file");
    // A file that already has the check's section (found with A to Z
    // folded) is not this check's case.
    std::string folded = original;
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (folded.find("korvel fuzz check") != std::string::npos)
        return 0;

    {
        TNewInifile store(file);
        store.WriteString(Section, Key, QStringLiteral("yes"));
        if (!store.Free())
            FuzzFiles::Fail("writing the preferences failed");
    }
    const TNewInifile reread(file);
    const QList<QByteArray> &written = reread.lines();
    if (written.size() < readLines.size() || written.mid(0, readLines.size()) != readLines)
        FuzzFiles::Fail("a line that was read did not come back as it was");
    if (reread.ReadString(Section, Key, QString()) != QLatin1String("yes"))
        FuzzFiles::Fail("the added key cannot be read back");
    const std::string bom = "\xEF\xBB\xBF";
    const bool hadBom = original.compare(0, bom.size(), bom) == 0;
    if ((FuzzFiles::Read(path).compare(0, bom.size(), bom) == 0) != hadBom)
        FuzzFiles::Fail("the byte order mark was lost or added");
    return 0;
}
