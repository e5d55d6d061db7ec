#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

// The skin's source: a style sheet whose colours are defined once, in lines
// "@colour name value;", and used as $name. Parsing turns it into the style
// sheet Qt takes and the table of colours the chrome's own drawing reads.
class SkinSheet
{
public:
    static SkinSheet Parse(const QString &source);

    // The style sheet with the comments and definitions removed and every
    // $name replaced.
    const QString &StyleSheet() const { return m_styleSheet; }
    const QMap<QString, QColor> &Colours() const { return m_colours; }
    // An invalid colour for a name the source does not define.
    QColor Colour(const QString &name) const { return m_colours.value(name); }
    // What breaks the one-definition rule: a name used but not defined,
    // defined twice or with an unreadable value, and a colour written in a
    // rule instead of by name. Empty when sound.
    const QStringList &Problems() const { return m_problems; }

private:
    QString m_styleSheet;
    QMap<QString, QColor> m_colours;
    QStringList m_problems;
};
