// A message on the "Open with" channel, which any process of the user can
// send: whatever the bytes, what the window takes is absolute paths only,
// the size the first bytes told is the size taken, and the paths encode
// back to exactly the bytes received.

#include "FuzzFiles.h"
#include "app/OpenWithMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype told = OpenWithMessage::MessageSize(bytes);
    // The window reads until the size it was told: no head may tell more
    // than the largest message.
    if (told > 64 + OpenWithMessage::MaxPayload)
        FuzzFiles::Fail("a head tells a size beyond the largest message");
    const std::optional<QStringList> paths = OpenWithMessage::Decode(bytes);
    if (!paths)
        return 0;
    if (told != bytes.size())
        FuzzFiles::Fail("a message is taken whose head told another size");
    for (const QString &path : *paths) {
        if (!path.startsWith(u'/') || path.contains(QChar(u'\0')))
            FuzzFiles::Fail("a taken path is not absolute or holds a zero");
    }
    if (OpenWithMessage::Encode(*paths) != bytes)
        FuzzFiles::Fail("the paths taken do not encode back to the message");
    return 0;
}
