// A profile file as a user or an older version may have left it: read,
// checked, and turned into the encoder's arguments as a fresh load shows it.

#include "FuzzFiles.h"
#include "profiles/EncoderArgs.h"
#include "profiles/ParameterSetting.h"
#include "profiles/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = FuzzFiles::Write("fuzz.apf", data, size);
    const ProfileReadResult read = ReadProfile(QString::fromStdString(path));
    if (!read.ok())
        return 0;
    EditorValues shown = EditorValues::ShownAfterLoad(read.profile);
    BuildEncoderArgs(read.profile, shown);
    // Every pick parameter's every caption is a choice the editors offer.
    for (const ProfileParameter &p : read.profile.parameters) {
        if (p.kind() != ProfileParameter::Kind::Pick)
            continue;
        for (const QString &caption : p.captions()) {
            if (!ApplyParameterSetting(read.profile, shown, p.name, caption).isEmpty())
                FuzzFiles::Fail("a caption of a read profile is refused as a choice");
        }
    }
    BuildEncoderArgs(read.profile, shown);
    return 0;
}
