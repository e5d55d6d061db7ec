/*
 * Turns the skin source into a Qt style sheet and a table of colours. Parse strips comments, then
 * reads each "@colour name value;" line twice over: as raw text for substitution and as a parsed
 * colour. It then removes those lines, reports colours written literally in the rest, and swaps
 * each $name for its raw text. Every broken rule goes to the problems list; the parse itself never
 * stops.
 */
#include "SkinSheet.h"

#include <QRegularExpression>

namespace {

// "#rrggbb" or "rgba(r, g, b, a)" with every part 0..255: both a style
// sheet and the chrome's drawing read them alike.
QColor parseColour(const QString &value)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    static const QRegularExpression rgba(
        QStringLiteral("^rgba\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)$"));
    if (hex.match(value).hasMatch())
        return QColor::fromString(value);
    const QRegularExpressionMatch match = rgba.match(value);
    if (!match.hasMatch())
        return QColor();
    // The pattern admits digits only, so no part is negative; "rgba(0, 0, 0, 300)" yields an
    // invalid colour.
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = match.captured(i + 1).toInt();
        if (parts[i] > 255)
            return QColor();
    }
    return QColor(parts[0], parts[1], parts[2], parts[3]);
}

QString withoutComments(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return QString(text).remove(comment);
}

} // namespace

SkinSheet SkinSheet::Parse(const QString &source)
{
    static const QRegularExpression definition(
        QStringLiteral("^\\s*@colour\\s+(\\w+)\\s+([^;]+?)\\s*;\\s*$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression use(QStringLiteral("\\$(\\w+)"));
    static const QRegularExpression literal(QStringLiteral(
        "#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})\\b|\\b(?:rgba?|hsva?|hsla?)\\(|"
        "\\b(?:white|black|red|green|blue|yellow|gray|grey)\\b"));

    SkinSheet sheet;
    // Comments explain; they define and use nothing.
    const QString text = withoutComments(source);
    QMap<QString, QString> values;
    for (auto it = definition.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        // A duplicate is reported, yet the later definition still replaces the earlier one in both
        // maps.
        if (values.contains(name))
            sheet.m_problems << QStringLiteral("%1 is defined twice").arg(name);
        const QColor colour = parseColour(match.captured(2));
        if (!colour.isValid())
            sheet.m_problems << QStringLiteral("%1 has no readable colour").arg(name);
        // The raw text is what gets substituted, so the style sheet reads the value exactly as
        // written.
        values.insert(name, match.captured(2));
        sheet.m_colours.insert(name, colour);
    }

    // Definitions go before the literal check, or every defined value would count as a colour in a
    // rule.
    const QString rules = QString(text).remove(definition);
    // A colour belongs in a definition, not in a rule.
    for (auto it = literal.globalMatch(rules); it.hasNext();)
        sheet.m_problems
            << QStringLiteral("a colour is written in a rule: %1").arg(it.next().captured());

    QString result;
    qsizetype from = 0;
    for (auto it = use.globalMatch(rules); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        result += rules.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        // `from` has already moved past the use, so an undefined $name vanishes from the output.
        if (!values.contains(name)) {
            sheet.m_problems << QStringLiteral("%1 is used but not defined").arg(name);
            continue;
        }
        result += values.value(name);
    }
    result += rules.mid(from);
    sheet.m_styleSheet = result;
    return sheet;
}
