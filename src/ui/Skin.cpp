/*
 * Gives the program its look once per run: font substitutions, the window font and icon, and a
 * style sheet read from a resource. The sheet is parsed once on first use and shared; Colour looks
 * names up in it and stops the program on an unknown one. Exclude and IsExcluded mark widgets with
 * a property.
 */
#include "Skin.h"

#include "Pictures.h"
#include "SkinSheet.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QWidget>

namespace {

// The windows name the fonts of the desktop they were drawn for. Debian has
// none of them; these stand-ins have close widths, so texts keep fitting
// their fixed boxes. Both come with the set-up's font packages.
struct FontSubstitute
{
    const char *family;
    const char *substitute;
};
constexpr FontSubstitute FontSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Verdana", "DejaVu Sans"},
};

const SkinSheet &readSheet()
{
    // The static is built on first call only; a missing resource is fatal rather than leaving the
    // program unstyled.
    static const SkinSheet instance = [] {
        QFile file(Skin::SourcePath());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The skin resource is missing from the program");
        return SkinSheet::Parse(QString::fromUtf8(file.readAll()));
    }();
    return instance;
}

bool &applied()
{
    static bool value = false;
    return value;
}

} // namespace

const SkinSheet &Skin::Sheet()
{
    return readSheet();
}

QString Skin::SourcePath()
{
    return QStringLiteral(":/skin/Skin.qss");
}

void Skin::InstallFonts()
{
    for (const FontSubstitute &font : FontSubstitutes)
        QFont::insertSubstitution(QLatin1String(font.family), QLatin1String(font.substitute));
}

void Skin::Apply()
{
    if (applied())
        return;
    // The flag is set before the work, so a second Apply does nothing.
    applied() = true;
    InstallFonts();
    // This family is one of those substituted above, so InstallFonts must run before it is used.
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSize(8);
    QApplication::setFont(windowFont);
    QApplication::setWindowIcon(Pictures::Icon(QStringLiteral("logo")));
    qApp->setStyleSheet(Sheet().StyleSheet());
}

bool Skin::IsApplied()
{
    return applied();
}

QColor Skin::Colour(const char *name)
{
    const QColor colour = Sheet().Colour(QLatin1String(name));
    // An unknown name stops the program instead of painting with an invalid colour.
    if (!colour.isValid())
        qFatal("The skin defines no colour %s", name);
    return colour;
}

void Skin::Exclude(QWidget *widget)
{
    widget->setProperty(ExcludedProperty, true);
}

bool Skin::IsExcluded(const QWidget *widget)
{
    return widget->property(ExcludedProperty).toBool();
}
