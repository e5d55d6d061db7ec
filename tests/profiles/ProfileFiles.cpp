/*
 * Finds the example profile in the build's test data folder; Write fails when the open fails or
 * fewer bytes than given are written.
 */
#include "ProfileFiles.h"

#include <QFile>

namespace ProfileFiles {

QString ExamplePath()
{
    return QStringLiteral(KORVEL_TEST_DATA_DIR "/example.apf");
}

bool Write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace ProfileFiles
