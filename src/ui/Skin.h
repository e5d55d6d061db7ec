#pragma once

#include <QColor>
#include <QString>

class QWidget;
class SkinSheet;

// The program's look: the application-wide style sheet, the fonts the
// windows name and the colours of the chrome's own drawing. Applied once,
// before the first window is created, it reaches every window and every
// standard dialog (message boxes, file and folder pickers).
class Skin
{
public:
    // The marker property of controls the skin leaves alone: the white
    // strips, the small tool bar and the flat picture buttons.
    static constexpr const char *ExcludedProperty = "skinExcluded";

    // Installs the font substitutions, the application font and icon and the
    // style sheet. Later calls change nothing.
    static void Apply();
    static bool IsApplied();
    // Only the font substitutions, a part of Apply.
    static void InstallFonts();

    // A colour of the skin's table. The program stops on a name the skin
    // does not define: that is a fault of the program itself, which every
    // window's construction would show at once.
    static QColor Colour(const char *name);

    static void Exclude(QWidget *widget);
    static bool IsExcluded(const QWidget *widget);

    // The resource the skin is read from, and what it holds.
    static QString SourcePath();
    static const SkinSheet &Sheet();
};
