/*
 * Holds the height arithmetic for collapsible editors: 3 rows load as 3 × 18 = 54 pixels and
 * expand as 3 × 17 + 3 + 1 = 55.
 */
#include "EditorHeights.h"

#include <algorithm>

namespace EditorHeights {

int Loaded(int rows)
{
    return std::max(rows, 1) * (DefaultRowHeight + 1);
}

Toggle Toggled(const QString &caption, int gridRows)
{
    if (caption == QLatin1String("+"))
        return {gridRows * DefaultRowHeight + gridRows + 1, QStringLiteral("-")};
    return {1, QStringLiteral("+")};
}

} // namespace EditorHeights
