#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString helpSource(const QString &name)
{
    return QStringLiteral(KORVEL_HELP_SOURCE_DIR "/") + name;
}

// The files of the help project's [FILES] section.
QStringList projectFiles()
{
    const QString project = readText(helpSource(QStringLiteral("Velunor.hhp")));
    const qsizetype files = project.indexOf(QLatin1String("[FILES]"));
    if (files < 0)
        return {};
    QStringList names;
    for (const QString &line : project.mid(files + 7).split(u'\n')) {
        const QString name = line.trimmed();
        if (name.startsWith(u'['))
            break;
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

// The help file in the program folder, compiled from the sources under
// data/help: every page there, and the pages link to nothing that is missing.
class TestHelpFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compiledFileHoldsEveryPage();
    void topics_data();
    void topics();
    void linksLeadToPages();
};

void TestHelpFile::compiledFileHoldsEveryPage()
{
    QFile file(QStringLiteral(KORVEL_PROGRAM_DIR "/Velunor.chm"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray compiled = file.readAll();
    // A compiled HTML help file: its signature, then a directory that names
    // each file it holds.
    QVERIFY(compiled.startsWith("ITSF"));
    const QStringList files = projectFiles();
    QVERIFY(files.contains(QLatin1String("index.html")));
    for (const QString &name : files + QStringList{QStringLiteral("Velunor.hhc")})
        QVERIFY2(compiled.contains(('/' + name).toUtf8()), qPrintable(name));

    // Every page of the sources is in the project, so none is left out.
    const QStringList pages =
        QDir(QStringLiteral(KORVEL_HELP_SOURCE_DIR)).entryList({QStringLiteral("*.html")});
    for (const QString &page : pages)
        QVERIFY2(files.contains(page), qPrintable(page));
}

void TestHelpFile::topics_data()
{
    // The topics a user looks for, each a page of its own in the contents.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("start") << "getting_started.html"
                           << "Getting started";
    QTest::newRow("tasks") << "task_list.html"
                           << "The task list and adding files";
    QTest::newRow("output") << "output_options.html"
                            << "Output options and trimming";
    QTest::newRow("profiles") << "profiles.html"
                              << "Profiles and their parameters";
    QTest::newRow("settings") << "settings.html"
                              << "Settings";
    QTest::newRow("converting") << "converting.html"
                                << "Converting and what the statuses mean";
    QTest::newRow("command line") << "command_line.html"
                                  << "The command line";
}

void TestHelpFile::topics()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    const QString text = readText(helpSource(page));
    QVERIFY(text.contains(QStringLiteral("<title>") + title + QStringLiteral("</title>")));
    const QString contents = readText(helpSource(QStringLiteral("Velunor.hhc")));
    QVERIFY(contents.contains(QStringLiteral("<param name=\"Name\" value=\"%1\"><param "
                                             "name=\"Local\" value=\"%2\">")
                                  .arg(title, page)));
    QVERIFY(readText(helpSource(QStringLiteral("index.html")))
                .contains(QStringLiteral("href=\"%1\"").arg(page)));
}

void TestHelpFile::linksLeadToPages()
{
    const QDir sources(QStringLiteral(KORVEL_HELP_SOURCE_DIR));
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    for (const QString &page : sources.entryList({QStringLiteral("*.html")})) {
        const QString text = readText(sources.filePath(page));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1).section(u'#', 0, 0);
            // Addresses elsewhere are not the help file's to check.
            if (target.contains(u':'))
                continue;
            QVERIFY2(!target.isEmpty() && sources.exists(target),
                     qPrintable(page + QStringLiteral(" -> ") + target));
        }
    }
}

QTEST_MAIN(TestHelpFile)
#include "test_help_file.moc"
