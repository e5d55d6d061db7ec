/*
 * Reads a profile file through the INI store and rejects it before any use in these cases: it is
 * empty, it holds a line the store reports as foreign, it lacks [Main], its type names a folder,
 * or it has a parameter that is nameless, used twice, of an unknown sort or with an index outside
 * its captions. Each parameter's name is read from [Main] under its position, and its fields from
 * the section of that name. The first problem found ends the read with a message. Parameters are
 * appended only once they pass.
 */
#include "Profile.h"

#include "app/TNewInifile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString MainSection = QStringLiteral("Main");

// The path is shown with the platform's separators, so on Windows "C:/p/x.ini" shows as
// "C:\p\x.ini".
QString malformed(const QString &path, const QString &parameter, const QString &problem)
{
    return QStringLiteral("The profile \"%1\" cannot be used: parameter \"%2\": %3")
        .arg(QDir::toNativeSeparators(path), parameter, problem);
}

ProfileParameter readParameter(const TNewInifile &store, int position)
{
    ProfileParameter p;
    // Parameter 0's name is the value of key "0" in [Main], and so on. Every other field lives in
    // the section that this name names.
    p.name = store.ReadString(MainSection, QString::number(position), QString());
    p.sort = store.ReadInteger(p.name, QStringLiteral("Sort"), -1);
    p.readOnly = store.ReadBool(p.name, QStringLiteral("ReadOnly"), false);
    p.cmd = store.ReadString(p.name, QStringLiteral("cmd"), QString());
    p.list = store.ReadBool(p.name, QStringLiteral("List"), true);
    p.caption = store.ReadString(p.name, QStringLiteral("Caption"), QString());
    p.value = store.ReadString(p.name, QStringLiteral("Value"), QString());
    p.index = store.ReadInteger(p.name, QStringLiteral("Index"), 0);
    return p;
}

// Empty when the parameter can be loaded and assembled, else the problem.
QString checkParameter(const TNewInifile &store, const ProfileParameter &p)
{
    if (!ParameterSort::IsSort(p.sort)) {
        // The text is read again so that the message can show what the file holds, rather than the
        // number the reading fell back to.
        const QString sort = store.ReadString(p.name, QStringLiteral("Sort"), QString());
        const QString found =
            sort.isEmpty() ? QStringLiteral("missing") : QStringLiteral("\"%1\"").arg(sort);
        return QStringLiteral("\"Sort\" is %1; it must be 1 (video), 2 (audio) or 3 (advanced).")
            .arg(found);
    }
    if (p.kind() != ProfileParameter::Kind::Pick)
        return {};
    const qsizetype captions = p.captions().size();
    // With the caption "Low,High," there are 2 captions, so only index 0 or 1 passes.
    if (p.index < 0 || p.index >= captions) {
        return QStringLiteral("\"Index\" is %1, but the caption list has %2 item(s), counted "
                              "from 0.")
            .arg(p.index)
            .arg(captions);
    }
    // A value list shorter than the caption list is allowed: a caption
    // without a value (often "Custom Size" last) passes no argument.
    return {};
}

QString foldAscii(QString text)
{
    for (QChar &c : text) {
        // Only A to Z change; é and other letters keep their case.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    }
    return text;
}

// An output type that names a folder would put the output files outside the
// output directory.
bool isPlainType(const QString &type)
{
    return !type.contains(u'/') && !type.contains(QDir::separator());
}

} // namespace

QStringList SplitList(const QString &text)
{
    QStringList items = text.split(u',');
    // With "A,B", the split gives "A" and "B", and dropping the last leaves "A". An empty text
    // splits into one empty item and so gives none.
    items.removeLast(); // the text after the last comma is not an item
    return items;
}

ProfileParameter::Kind ProfileParameter::kind() const
{
    // List wins: a parameter whose List is true is a pick parameter even when ReadOnly is set.
    if (list)
        return Kind::Pick;
    return readOnly ? Kind::Fixed : Kind::Free;
}

QString ProfileParameter::shownValue() const
{
    if (kind() != Kind::Pick)
        return caption;
    // An index out of range gives an empty text; ReadProfile rejects such indexes before a load.
    return captions().value(index);
}

ProfileReadResult ReadProfile(const QString &path)
{
    ProfileReadResult result;
    // The status stays Missing, so callers treat an absent file as no profile rather than as an
    // error.
    if (!QFileInfo(path).isFile())
        return result;
    // The status is set before any check, so each early return below reports Malformed.
    result.status = ProfileReadResult::Status::Malformed;
    const TNewInifile store(path);
    if (!store.errorString().isEmpty()) {
        result.error = store.errorString();
        return result;
    }

    // Without these checks an empty file or one of stray bytes would read as
    // a profile of no parameters and convert with none.
    const QString shownPath = QDir::toNativeSeparators(path);
    if (store.lines().isEmpty()) {
        result.error =
            QStringLiteral("The profile \"%1\" cannot be used: it is empty.").arg(shownPath);
        return result;
    }
    if (const int foreign = store.FirstForeignLine(); foreign >= 0) {
        result.error = QStringLiteral("The profile \"%1\" cannot be used: line %2 is no line of "
                                      "a profile; the file may be cut off or damaged.")
                           .arg(shownPath)
                           .arg(foreign + 1);
        return result;
    }
    if (store.FindSectionLine(MainSection) < 0) {
        result.error = QStringLiteral("The profile \"%1\" cannot be used: it has no section "
                                      "[Main].")
                           .arg(shownPath);
        return result;
    }

    Profile &profile = result.profile;
    // A file without a Type gives mp4.
    profile.type = store.ReadString(MainSection, QStringLiteral("Type"), QStringLiteral("mp4"));
    if (!isPlainType(profile.type)) {
        result.error = QStringLiteral("The profile \"%1\" cannot be used: its \"Type\" \"%2\" "
                                      "holds a folder separator.")
                           .arg(QDir::toNativeSeparators(path), profile.type);
        return result;
    }
    // When Para is missing, 0 or below, the loop never runs and the profile reads with no
    // parameters.
    const int count = store.ReadInteger(MainSection, QStringLiteral("Para"), 0);
    QSet<QString> names;
    for (int i = 0; i < count; ++i) {
        const ProfileParameter p = readParameter(store, i);
        if (p.name.isEmpty()) {
            result.error = QStringLiteral("The profile \"%1\" cannot be used: it has %2 "
                                          "parameters but no name for parameter %3.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(count)
                               .arg(i);
            return result;
        }
        // The store finds sections with A to Z folded, so two such names
        // would share one section and their rows one value.
        const QString folded = foldAscii(p.name);
        if (names.contains(folded)) {
            result.error = malformed(path, p.name, QStringLiteral("the name is used twice."));
            return result;
        }
        names.insert(folded);
        const QString problem = checkParameter(store, p);
        if (!problem.isEmpty()) {
            result.error = malformed(path, p.name, problem);
            return result;
        }
        profile.parameters.append(p);
    }
    // The status becomes Read only here, once every parameter has passed.
    result.status = ProfileReadResult::Status::Read;
    return result;
}
