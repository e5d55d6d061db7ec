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
    ProfileArgumentText(read.profile, shown);
    // A caption of a read profile is a choice the editors offer. Each check
    // costs the length of the profile, so a few captions of a few parameters
    // are tried: the first, a middle and the last of each list, of the first
    // and last pick parameters. Every caption of every parameter would cost
    // the square of the profile's length, and a long input would time out
    // for no fault of the program.
    constexpr qsizetype SampledParameters = 16;
    QList<const ProfileParameter *> picks;
    for (const ProfileParameter &p : read.profile.parameters) {
        if (p.kind() == ProfileParameter::Kind::Pick)
            picks.append(&p);
    }
    for (qsizetype i = 0; i < picks.size(); ++i) {
        if (i == SampledParameters && picks.size() > 2 * SampledParameters)
            i = picks.size() - SampledParameters;
        const ProfileParameter &p = *picks[i];
        const QStringList captions = p.captions();
        for (const qsizetype k : {qsizetype(0), captions.size() / 2, captions.size() - 1}) {
            if (k >= 0 &&
                !ApplyParameterSetting(read.profile, shown, p.name, captions[k]).isEmpty())
                FuzzFiles::Fail("a caption of a read profile is refused as a choice");
        }
    }
    ProfileArgumentText(read.profile, shown);
    return 0;
}
