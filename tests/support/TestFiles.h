#pragma once

#include <QString>

namespace TestFiles {

// Creates an empty file at path, and its folders as needed; false when
// either cannot be made.
bool Touch(const QString &path);

} // namespace TestFiles
