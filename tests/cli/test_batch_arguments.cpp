/*
 * Tests BatchArguments::Parse, which turns the batch tool's arguments into an action, options and
 * paths, or into one error message. describe flattens a successful parse into a single line that
 * prints only fields differing from their defaults. That lets each table row in parse_data state
 * everything it expects as one string next to the expected error. parse compares the error first
 * and the description only on success. shardsCoverEveryTaskOnce checks that the K/N split hands
 * each task index to exactly one shard.
 */
#include "cli/BatchArguments.h"

#include <QtTest>

// Each parse as one line of text, so a table row states all it expects.
QString describe(const BatchArguments &a)
{
    // The names are looked up by int(a.action), so they must stay in the same order, and the same
    // number, as the action's enumerators.
    static const char *const actions[] = {"convert", "list", "show", "help", "version"};
    QStringList parts{QLatin1String(actions[int(a.action)])};
    // Each field below appears only when it differs from its default: empty strings, an unset
    // overwrite choice, shard count 1, jobs 1 and probe jobs 0.
    if (!a.profile.isEmpty())
        parts << QStringLiteral("profile=") + a.profile;
    if (!a.outputDir.isEmpty())
        parts << QStringLiteral("output=") + a.outputDir;
    // overwrite is optional. Unset means the option was not given, true prints "overwrite" and
    // false prints "rename".
    if (a.overwrite)
        parts << (*a.overwrite ? QStringLiteral("overwrite") : QStringLiteral("rename"));
    // Brackets around name and value keep an empty value or a value containing "=" visible, e.g.
    // "set[Filter]=[a=b]".
    for (const BatchArguments::Setting &s : a.settings)
        parts << QStringLiteral("set[%1]=[%2]").arg(s.parameter, s.value);
    if (!a.startTime.isEmpty())
        parts << QStringLiteral("start=") + a.startTime;
    if (!a.endTime.isEmpty())
        parts << QStringLiteral("end=") + a.endTime;
    if (a.dryRun)
        parts << QStringLiteral("dry-run");
    if (a.json)
        parts << QStringLiteral("json");
    if (a.shardCount != 1)
        parts << QStringLiteral("shard=%1/%2").arg(a.shardIndex).arg(a.shardCount);
    if (a.jobs != 1)
        parts << QStringLiteral("jobs=%1").arg(a.jobs);
    if (a.probeJobs != 0)
        parts << QStringLiteral("probe-jobs=%1").arg(a.probeJobs);
    // Paths are joined with "|" so names containing spaces stay readable.
    if (!a.paths.isEmpty())
        parts << QStringLiteral("paths=") + a.paths.join(u'|');
    return parts.join(u' ');
}

class TestBatchArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void shardsCoverEveryTaskOnce();
};

void TestBatchArguments::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<QString>("error");

    QTest::newRow("paths only") << QStringList{"a.avi", "clips/"} << "convert paths=a.avi|clips/"
                                << "";
    // Both "--option value" and "--option=value" forms are accepted. In "--set=Audio Codec=AAC",
    // the first "=" belongs to the option and the next one splits the setting.
    QTest::newRow("every option")
        << QStringList{"--profile",
                       "MKV - Matroska Video",
                       "--output",
                       "out",
                       "--rename",
                       "--set",
                       "Bit Rate=1200k",
                       "--set=Audio Codec=AAC",
                       "--start",
                       "00:00:05",
                       "--end=00:01:00.5",
                       "--dry-run",
                       "--json",
                       "--shard",
                       "2/3",
                       "a.avi"}
        << "convert profile=MKV - Matroska Video output=out rename set[Bit Rate]=[1200k] "
           "set[Audio Codec]=[AAC] start=00:00:05 end=00:01:00.5 dry-run json shard=2/3 "
           "paths=a.avi"
        << "";
    QTest::newRow("jobs") << QStringList{"--jobs", "2", "--probe-jobs=3", "a.avi"}
                          << "convert jobs=2 probe-jobs=3 paths=a.avi"
                          << "";
    // Zero is accepted for --jobs, and describe prints it because it differs from the default of
    // 1.
    QTest::newRow("as many jobs as cores")
        << QStringList{"--jobs=0", "a.avi"} << "convert jobs=0 paths=a.avi"
        << "";
    // A value that is not a whole number, or is negative, gives the same message for --jobs and
    // --probe-jobs.
    QTest::newRow("jobs not a number") << QStringList{"--jobs", "two", "a.avi"} << ""
                                       << "--jobs \"two\": expected a number of 0 or more";
    QTest::newRow("negative probe jobs") << QStringList{"--probe-jobs", "-1", "a.avi"} << ""
                                         << "--probe-jobs \"-1\": expected a number of 0 or more";
    // --rename and --overwrite write the same field, so whichever comes later wins.
    QTest::newRow("the last of overwrite and rename counts")
        << QStringList{"--rename", "--overwrite", "a.avi"} << "convert overwrite paths=a.avi"
        << "";
    // A setting splits at its first "=" only: "Filter=a=b" keeps "a=b" as the value, and "Bit
    // Rate=" gives an empty value.
    QTest::newRow("an empty value and a value with =")
        << QStringList{"--set", "Bit Rate=", "--set", "Filter=a=b", "x.avi"}
        << "convert set[Bit Rate]=[] set[Filter]=[a=b] paths=x.avi"
        << "";
    // After "--" every argument is a path, even one starting with "--" or a lone "-".
    QTest::newRow("-- ends the options") << QStringList{"--json", "--", "--odd name.avi", "-"}
                                         << "convert json paths=--odd name.avi|-"
                                         << "";
    QTest::newRow("a single dash begins a name") << QStringList{"-x.avi"} << "convert paths=-x.avi"
                                                 << "";
    QTest::newRow("list profiles") << QStringList{"--list-profiles"} << "list"
                                   << "";
    QTest::newRow("show profile") << QStringList{"--show-profile", "MP3 - Audio Only"}
                                  << "show profile=MP3 - Audio Only"
                                  << "";
    // --help ends parsing at once, so a later unknown option raises no error.
    QTest::newRow("help wins over what follows") << QStringList{"--help", "--bogus"} << "help"
                                                 << "";
    QTest::newRow("version") << QStringList{"--version"} << "version"
                             << "";

    QTest::newRow("unknown option") << QStringList{"--fast", "a.avi"} << ""
                                    << "unknown option --fast";
    // An option at the very end with no value following it is an error, not a path.
    QTest::newRow("missing value") << QStringList{"a.avi", "--profile"} << ""
                                   << "--profile needs a value";
    QTest::newRow("value on a switch") << QStringList{"--json=yes", "a.avi"} << ""
                                       << "--json takes no value";
    // A setting needs both a name and "=": "Bit Rate" lacks the "=" and "=1" lacks the name.
    QTest::newRow("set without =") << QStringList{"--set", "Bit Rate", "a.avi"} << ""
                                   << "--set \"Bit Rate\": expected PARAMETER=VALUE";
    QTest::newRow("set without a name") << QStringList{"--set", "=1", "a.avi"} << ""
                                        << "--set \"=1\": expected PARAMETER=VALUE";
    QTest::newRow("start not a time") << QStringList{"--start", "soon", "a.avi"} << ""
                                      << "--start \"soon\": not a time such as 00:01:30 or "
                                         "00:01:30.5";
    // A bare number of seconds is not accepted as a time.
    QTest::newRow("end not a time") << QStringList{"--end=90", "a.avi"} << ""
                                    << "--end \"90\": not a time such as 00:01:30 or "
                                       "00:01:30.5";
    // Start 1 s and end 1.4 s leave 0.4 s, which is not more than half a second. An end before the
    // start gives a negative length and the same message.
    QTest::newRow("a part shorter than a converted second")
        << QStringList{"--start", "00:00:01", "--end", "00:00:01.4", "a.avi"} << ""
        << "--start \"00:00:01\" --end \"00:00:01.4\": the part to convert must last more than "
           "half a second (it is converted in whole seconds)";
    QTest::newRow("an end before the start")
        << QStringList{"--start", "00:01:00", "--end", "00:00:30", "a.avi"} << ""
        << "--start \"00:01:00\" --end \"00:00:30\": the part to convert must last more than "
           "half a second (it is converted in whole seconds)";
    // K must lie in 1..N, so "0/3", "4/3" and a bare "2" all fail.
    QTest::newRow("shard beyond its count") << QStringList{"--shard", "4/3", "a.avi"} << ""
                                            << "--shard \"4/3\": expected K/N with 1 <= K <= N";
    QTest::newRow("shard zero") << QStringList{"--shard", "0/3", "a.avi"} << ""
                                << "--shard \"0/3\": expected K/N with 1 <= K <= N";
    QTest::newRow("shard not K/N") << QStringList{"--shard", "2", "a.avi"} << ""
                                   << "--shard \"2\": expected K/N with 1 <= K <= N";
    QTest::newRow("empty output") << QStringList{"--output=", "a.avi"} << ""
                                  << "--output needs a folder";
    // Converting needs at least one path. Options alone are an error.
    QTest::newRow("nothing to convert") << QStringList{"--json"} << ""
                                        << "no files, folders or .tmp list given to convert";
}

void TestBatchArguments::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, parsed);
    QFETCH(QString, error);
    const Result<BatchArguments> result = BatchArguments::Parse(arguments);
    // The error is compared for every row, so a successful row must expect "". The description is
    // checked only when the parse succeeded.
    QCOMPARE(result.error(), error);
    if (result.ok())
        QCOMPARE(describe(result.value()), parsed);
}

void TestBatchArguments::shardsCoverEveryTaskOnce()
{
    constexpr int Tasks = 10;
    // Each claim adds 10·K+1, so a task owned by shard K alone ends at K·10+1 (21 for shard 2). No
    // owner would leave 0, and two owners would give a sum such as 32.
    QList<int> owners(Tasks, 0);
    for (int k = 1; k <= 3; ++k) {
        const Result<BatchArguments> result = BatchArguments::Parse(
            {QStringLiteral("--shard"), QStringLiteral("%1/3").arg(k), QStringLiteral("a.avi")});
        QVERIFY(result.ok());
        for (int task = 0; task < Tasks; ++task) {
            if (result.value().InShard(task))
                owners[task] += k * 10 + 1; // which shard, and how many claimed it
        }
    }
    // Task 0 to shard 1, task 1 to shard 2, task 2 to shard 3, and round again.
    QCOMPARE(owners, QList<int>({11, 21, 31, 11, 21, 31, 11, 21, 31, 11}));
}

QTEST_GUILESS_MAIN(TestBatchArguments)
#include "test_batch_arguments.moc"
