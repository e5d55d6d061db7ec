/*
 * Tests TNewInifile, a store of INI sections and keys that is read from a file of raw bytes and
 * written back, using Qt's data-driven tests. Each test writes a fixture into one temporary
 * folder, opens a store on it, and checks reads, in-memory writes and the bytes that Save or Free
 * leave on disk. The rows pin down line splitting, case folding of names, Windows-1252 and UTF-8
 * text, where new keys and sections go, and that a store with no real change writes nothing. The
 * failure tests fill or limit the file system, or put a socket, a directory or a file in the way,
 * and expect the old file to be kept and an error that names the path.
 */
#include "FileSystemLimits.h"
#include "app/TNewInifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestNewInifile : public QObject
{
    Q_OBJECT

private:
    // One folder serves every test and row, and QTemporaryDir removes it with its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;

    // Every call overwrites the same fixture.ini, so each row starts from its own bytes and
    // nothing carries over from an earlier row.
    QString writeFixture(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("fixture.ini"));
        QFile file(path);
        // Truncate drops a longer earlier fixture, and qFatal stops the whole run, because no
        // result means anything without the fixture.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        file.write(content);
        // The QFile closes when it leaves scope, so the bytes are on disk before the caller opens
        // a TNewInifile on the path.
        return path;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        // The marker stands in for a file that cannot be opened, so a compare fails visibly
        // instead of matching an expected empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private Q_SLOTS:
    void splitLines_data();
    void splitLines();
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void write_data();
    void write();
    void readAfterWriteSeesTheWrite();
    void lookupsFollowEachWrite_data();
    void lookupsFollowEachWrite();
    void storeOnlyReadWritesNothing_data();
    void storeOnlyReadWritesNothing();
    void freeRewritesWithCrLfAndKeepsBytes();
    void bytesRoundTrip_data();
    void bytesRoundTrip();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void unreadableFileIsReportedAndNeverReplaced();
    void unwritableFileIsReported();
    void firstForeignLine_data();
    void firstForeignLine();
};

void TestNewInifile::splitLines_data()
{
    // Each row gives the raw text and the lines the split should return, with line ends removed.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    // A CR LF pair ends one line, and a final line end adds no empty line after it.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("lone LF and CR") << QByteArray("a\nb\rc") << QList<QByteArray>{"a", "b", "c"};
    // LF followed by CR is not a pair: each one ends its own line, so an empty line lies between a
    // and b.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QList<QByteArray>{"a", "", "b"};
    QTest::newRow("blank lines kept")
        << QByteArray("a\r\n\r\nb") << QList<QByteArray>{"a", "", "b"};
    // The size 7 is needed because the literal would otherwise stop at the zero byte. The zero
    // stays inside its line.
    QTest::newRow("zero byte is a byte")
        << QByteArray("a\nb\0c\nd", 7) << QList<QByteArray>{"a", QByteArray("b\0c", 3), "d"};
    // An empty text gives no lines at all, not one empty line.
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
}

void TestNewInifile::splitLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(TNewInifile::SplitLines(text), lines);
}

void TestNewInifile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Section and key names match without regard to case, while the value comes back exactly as
    // stored.
    QTest::newRow("names fold, value keeps case")
        << QByteArray("[MAIN]\r\nVERSION=3.1a\r\n") << "Main"
        << "Version"
        << "3.1a";
    // Nothing is trimmed after the equals sign, so the leading blank is part of the value.
    QTest::newRow("blank after = belongs to the value")
        << QByteArray("[Main]\r\nVersion= 3.1\r\n") << "Main"
        << "Version"
        << " 3.1";
    // The key on this line is "Version " with its blank, which does not match "Version", so the
    // default is returned.
    QTest::newRow("blank before = hides the key")
        << QByteArray("[Main]\r\nVersion =3.1\r\n") << "Main"
        << "Version"
        << "<default>";
    // A key that is present with nothing after the equals sign gives the empty string, not the
    // default.
    QTest::newRow("present and empty is not the default")
        << QByteArray("[Main]\r\nProfile=\r\n") << "Main"
        << "Profile"
        << "";
    QTest::newRow("missing section") << QByteArray("[Other]\r\nk=1\r\n") << "Main"
                                     << "k"
                                     << "<default>";
    // The search for a key ends at the next header, so k in [B] is not seen from [A].
    QTest::newRow("key of the next section is not found")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=2\r\n") << "A"
        << "k"
        << "<default>";
    // Only the first [A] is searched, so y under the second header stays unfound.
    QTest::newRow("a section present twice: only the first counts")
        << QByteArray("[A]\r\nx=1\r\n[A]\r\ny=2\r\n") << "A"
        << "y"
        << "<default>";
    // The name in the file differs from the one asked for only in the case of letters outside A to
    // Z, and the row expects no match.
    QTest::newRow("only A to Z fold") << QByteArray("[S]\r\n\xc3\x89t\xc3\xa9=1\r\n") << "S"
                                      << "\xc3\xa9t\xc3\xa9"
                                      << "<default>";
    QTest::newRow("UTF-8 keys and values")
        << QByteArray("[S]\r\nName=\xe6\x97\xa5\xe6\x9c\xac\r\n") << "S"
        << "name"
        << "\xe6\x97\xa5\xe6\x9c\xac";
    // Blanks and tabs before a header or a key are skipped.
    QTest::newRow("indented header and key") << QByteArray("  [Main]\r\n\tVersion=3\r\n") << "Main"
                                             << "Version"
                                             << "3";
    // The size 17 keeps the zero byte in the fixture. The line A=1 with its zero byte does not
    // stop the key on the next line from being found.
    QTest::newRow("text after a zero byte is read")
        << QByteArray("[S]\r\nA=1\0\r\nB=2\r\n", 17) << "S"
        << "B"
        << "2";
    // A byte order mark before the first header does not hide that header.
    QTest::newRow("first section after a byte order mark")
        << QByteArray("\xEF\xBB\xBF[Main]\r\nVersion=3.2\r\n") << "Main"
        << "Version"
        << "3.2";
    // Bytes that are not valid UTF-8 are read as Windows-1252. Here the value's one non-ASCII byte
    // becomes U+00E9.
    QTest::newRow("Windows-1252 value")
        << QByteArray("[Main]\r\nOutput Path=C:\\Vid\xe9os\\\r\n") << "Main"
        << "Output Path"
        << "C:\\Vid\u00e9os\\";
    // Bytes 0x80 to 0x9F take their Windows-1252 marks. The final byte 0x81 comes back as U+0081.
    QTest::newRow("Windows-1252 marks of 0x80 to 0x9F")
        << QByteArray("[S]\r\nk=\x80 \x93q\x94 \x85\x81\r\n") << "S"
        << "k"
        << "\u20ac \u201cq\u201d \u2026\u0081";
    // The fallback applies to section and key names as well, not only to values.
    QTest::newRow("Windows-1252 section and key") << QByteArray("[Qualit\xe9]\r\nD\xe9"
                                                                "bit=2\r\n")
                                                  << "Qualit\u00e9"
                                                  << "D\u00e9bit"
                                                  << "2";
    // A value holding "[" must neither end the section nor hide the keys below.
    QTest::newRow("value with [ is whole")
        << QByteArray("[S]\r\nCaption=[big]\r\nValue=5\r\n") << "S"
        << "Caption"
        << "[big]";
    // Lines that begin with "[" but carry a key are not headers, so the section goes on below
    // them.
    QTest::newRow("key below a value with [")
        << QByteArray("[S]\r\nCaption=[big]\r\nValue=5\r\n") << "S"
        << "Value"
        << "5";
    // The section is found only at the real header, so k=2 is read from the second [Other] line.
    QTest::newRow("a value with [Other] is no header")
        << QByteArray("[S]\r\nPath=/v/[Other]\r\n[Other]\r\nk=2\r\n") << "Other"
        << "k"
        << "2";
    // A key is found only at the start of its line, never inside another
    // key or a value.
    QTest::newRow("longer key ending in the key")
        << QByteArray("[S]\r\nDefaultValue=3\r\nValue=5\r\n") << "S"
        << "Value"
        << "5";
    // A key is matched only as "key=" at the start of a line. "Value=7" inside the caption's value
    // does not count.
    QTest::newRow("value holding Key=")
        << QByteArray("[S]\r\nCaption=Use Value=7\r\nValue=5\r\n") << "S"
        << "Value"
        << "5";
}

void TestNewInifile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The default marker is distinct from every expected value, so a missing key cannot pass as a
    // found one.
    TNewInifile ini(writeFixture(file));
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
}

void TestNewInifile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    // Every row is written as the value of k, and 7 is the default that marks a value the parser
    // refused.
    QTest::newRow("decimal") << QByteArray("12") << 12;
    QTest::newRow("negative") << QByteArray("-12") << -12;
    QTest::newRow("plus sign") << QByteArray("+5") << 5;
    QTest::newRow("leading blanks") << QByteArray("  42") << 42;
    // Leading blanks are accepted but trailing ones are not, so "42 " gives the default.
    QTest::newRow("trailing blank") << QByteArray("42 ") << 7;
    // Hex is accepted after either "$" or "0x", without regard to case: 1F is 16 + 15 = 31.
    QTest::newRow("dollar hex") << QByteArray("$1F") << 31;
    QTest::newRow("0x hex") << QByteArray("0x1f") << 31;
    QTest::newRow("negative hex") << QByteArray("-$10") << -16;
    QTest::newRow("max") << QByteArray("2147483647") << 2147483647;
    // The literal is written as long long and then cast, because 2147483648 alone does not fit in
    // an int.
    QTest::newRow("min") << QByteArray("-2147483648") << int(-2147483648LL);
    // Values just past either end of the 32-bit range are refused rather than wrapped.
    QTest::newRow("above max") << QByteArray("2147483648") << 7;
    QTest::newRow("below min") << QByteArray("-2147483649") << 7;
    // Eight F digits are not taken as a negative two's-complement value. They exceed the int
    // range, so the default is returned.
    QTest::newRow("hex beyond 32 bits") << QByteArray("$FFFFFFFF") << 7;
    QTest::newRow("letters") << QByteArray("abc") << 7;
    QTest::newRow("empty") << QByteArray("") << 7;
    QTest::newRow("prefix alone") << QByteArray("0x") << 7;
    QTest::newRow("fraction") << QByteArray("1.5") << 7;
}

void TestNewInifile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // The fixture is built as "[S]", a line end, then "k=" followed by the row's value.
    TNewInifile ini(writeFixture("[S]\r\nk=" + value + "\r\n"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 7), expected);
    // A key that is absent also gives the default, whatever the row holds.
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("missing"), 7), 7);
}

void TestNewInifile::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    // The int columns hold 0 or 1 and are turned into bool where they are compared.
    QTest::addColumn<int>("whenDefaultFalse");
    QTest::addColumn<int>("whenDefaultTrue");
    // Any nonzero number, including a fraction such as 0.5, reads as true.
    QTest::newRow("1") << QByteArray("1") << 1 << 1;
    QTest::newRow("-1") << QByteArray("-1") << 1 << 1;
    QTest::newRow("2") << QByteArray("2") << 1 << 1;
    QTest::newRow("0.5") << QByteArray("0.5") << 1 << 1;
    // The words true and false match without regard to case.
    QTest::newRow("true") << QByteArray("true") << 1 << 1;
    QTest::newRow("TRUE") << QByteArray("TRUE") << 1 << 1;
    QTest::newRow("0") << QByteArray("0") << 0 << 0;
    QTest::newRow("False") << QByteArray("False") << 0 << 0;
    // A value that is neither a number nor true or false leaves the default in place, so the
    // result follows the default argument.
    QTest::newRow("yes is the default") << QByteArray("yes") << 0 << 1;
    QTest::newRow("empty is the default") << QByteArray("") << 0 << 1;
}

void TestNewInifile::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(int, whenDefaultFalse);
    QFETCH(int, whenDefaultTrue);
    TNewInifile ini(writeFixture("[S]\r\nk=" + value + "\r\n"));
    QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), false), bool(whenDefaultFalse));
    QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), bool(whenDefaultTrue));
}

void TestNewInifile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    // Each flat list holds triples of section, key and value, applied in order.
    QTest::addColumn<QStringList>("writes"); // section, key, value, ...
    QTest::addColumn<QByteArray>("after");

    // A section that does not exist is added after the last line of the file.
    QTest::newRow("missing section appended last")
        << QByteArray("[A]\r\nx=1\r\n") << QStringList{"B", "k", "v"}
        << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    // Each new key goes directly under its section's header, so a later one lands above an earlier
    // one. Writing A and then B gives B, A, z.
    QTest::newRow("new keys come out in reverse order")
        << QByteArray("[S]\r\nz=0\r\n") << QStringList{"S", "A", "1", "S", "B", "2"}
        << QByteArray("[S]\r\nB=2\r\nA=1\r\nz=0\r\n");
    // Only the matching line in the first matching section changes, and it is written with the key
    // as passed, so K becomes k. K under [T] stays as it was.
    QTest::newRow("existing key: exactly its line")
        << QByteArray("[S]\r\na=1\r\nK=old\r\nc=3\r\n[T]\r\nK=t\r\n")
        << QStringList{"s", "k", "new"}
        << QByteArray("[S]\r\na=1\r\nk=new\r\nc=3\r\n[T]\r\nK=t\r\n");
    QTest::newRow("caption holding Value= keeps its line")
        << QByteArray("[S]\r\nCaption=x Value=1\r\nValue=2\r\n") << QStringList{"S", "Value", "9"}
        << QByteArray("[S]\r\nCaption=x Value=1\r\nValue=9\r\n");
    // DefaultValue ends in Value but is not the key Value, so its line is left alone.
    QTest::newRow("DefaultValue keeps its line")
        << QByteArray("[S]\r\nDefaultValue=3\r\nValue=5\r\n") << QStringList{"S", "Value", "9"}
        << QByteArray("[S]\r\nDefaultValue=3\r\nValue=9\r\n");
    QTest::newRow("a path with [ is stored and the keys below stay")
        << QByteArray("[Main]\r\nOutput Path=/old/\r\nProfile=2\r\n")
        << QStringList{"Main", "Output Path", "/v/[x]/", "Main", "Profile", "3"}
        << QByteArray("[Main]\r\nOutput Path=/v/[x]/\r\nProfile=3\r\n");
    // A key that follows the header on the same line is changed in place, and the header text
    // before it stays.
    QTest::newRow("key on the header line keeps the header")
        << QByteArray("[S]k=1\r\n") << QStringList{"S", "k", "2"} << QByteArray("[S]k=2\r\n");
    // The junk line before any header and the comment line are kept. The comment is not the key
    // note, so a new note line goes under the header.
    QTest::newRow("lines outside the limits are left alone")
        << QByteArray("junk line\r\n[S]\r\n; note=1\r\n") << QStringList{"S", "note", "2"}
        << QByteArray("junk line\r\n[S]\r\nnote=2\r\n; note=1\r\n");
}

void TestNewInifile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    const QString path = writeFixture(before);
    TNewInifile ini(path);
    // The condition i + 2 < size applies only whole triples and ignores a trailing incomplete one.
    for (qsizetype i = 0; i + 2 < writes.size(); i += 3)
        ini.WriteString(writes[i], writes[i + 1], writes[i + 2]);
    // Free saves and reports success as a bool, and errorString gives the reason when it fails.
    QVERIFY2(ini.Free(), qPrintable(ini.errorString()));
    QCOMPARE(readAll(path), after);
    // A fresh store on the written file must read back every value that was written.
    TNewInifile reread(path);
    for (qsizetype i = 0; i + 2 < writes.size(); i += 3)
        QCOMPARE(reread.ReadString(writes[i], writes[i + 1], QString()), writes[i + 2]);
}

void TestNewInifile::readAfterWriteSeesTheWrite()
{
    // No file exists at this path. The writes stay in memory, and the reads that follow must see
    // them before anything is saved.
    TNewInifile ini(m_dir.filePath(QStringLiteral("fresh.ini")));
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Profile"), -1);
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Overwrite"), false);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Profile"), 0), -1);
    // WriteBool stores false as the text "0".
    QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Overwrite"), QString()),
             QStringLiteral("0"));
}

void TestNewInifile::lookupsFollowEachWrite_data()
{
    QTest::addColumn<QByteArray>("file");
    // "r", section, key, expected value (or <default>), or "w", section,
    // key, value: in this order on one store, so that the writes come
    // between lookups that have already found lines.
    QTest::addColumn<QStringList>("steps");

    const QByteArray two("[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n");
    // Writing the new key n under [A] adds a line above [B], so every line below moves down by
    // one. Reading z again must still give 3.
    QTest::newRow("a new key moves the lines below")
        << two << QStringList{"r", "B", "z", "3", "w", "A", "n", "9", "r", "B",
                              "z", "3", "r", "B", "y", "2", "r", "A", "n", "9"};
    QTest::newRow("a new section comes after the last")
        << two << QStringList{"r", "A", "x", "1", "w", "C", "k", "v", "r", "C", "k", "v",
                              "w", "C", "j", "u", "r", "C", "k", "v", "r", "B", "z", "3"};
    // Y and y name the same key, so [7] replaces y's value. X is written under [A], and it is read
    // back through the name a.
    QTest::newRow("a changed value keeps the others")
        << two << QStringList{"r", "B", "y", "2", "w", "B", "Y", "[7]", "r", "B", "y", "[7]",
                              "r", "B", "z", "3", "w", "A", "X", "0",   "r", "a", "x", "0"};
    // The first k under [A] is the one on the header line, and writing k changes that one and not
    // the k=2 below it.
    QTest::newRow("a key on the header line")
        << QByteArray("[A]k=1\r\nk=2\r\n[B]\r\nk=3\r\n")
        << QStringList{"r", "A", "k", "1", "w", "A", "k", "5",
                       "r", "A", "k", "5", "r", "B", "k", "3"};
    // "[a]b]" heads the section "a]b" and, as it starts with "[a]", "a" too.
    QTest::newRow("a section name with ] and a key with =")
        << QByteArray("[a]b]\r\nk=v=1\r\nk=2\r\n[a]\r\nk=3\r\n")
        << QStringList{"r", "a]b", "k=v", "1", "r", "a]b", "k",   "v=1", "r", "a", "k", "v=1",
                       "w", "a]b", "k=v", "4", "r", "a]b", "k=v", "4",   "r", "a", "k", "v=4"};
    // [A] and [a] are the same section, and only the first counts, so a.y is added under [A] and
    // read from there.
    QTest::newRow("only the first of twice the same section")
        << QByteArray("[A]\r\nx=1\r\n[a]\r\ny=2\r\n")
        << QStringList{"r", "A", "y", "<default>", "w", "a", "y", "5",
                       "r", "A", "y", "5",         "r", "A", "x", "1"};
}

void TestNewInifile::lookupsFollowEachWrite()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    TNewInifile ini(writeFixture(file));
    // Steps come in fours, and the loop stops at the last whole one.
    for (qsizetype i = 0; i + 3 < steps.size(); i += 4) {
        if (steps[i] == QLatin1String("w")) {
            ini.WriteString(steps[i + 1], steps[i + 2], steps[i + 3]);
            continue;
        }
        QCOMPARE(ini.ReadString(steps[i + 1], steps[i + 2], QStringLiteral("<default>")),
                 steps[i + 3]);
        // The line count is another way to the same key.
        const int line = ini.FindKeyLine(steps[i + 1], steps[i + 2]);
        // FindKeyLine gives a negative number exactly when ReadString fell back to the default.
        QCOMPARE(line < 0, steps[i + 3] == QLatin1String("<default>"));
    }
}

void TestNewInifile::storeOnlyReadWritesNothing_data()
{
    QTest::addColumn<QByteArray>("before");  // "<none>": no file
    QTest::addColumn<QStringList>("writes"); // section, key, value, ...

    QTest::newRow("missing file stays missing") << QByteArray("<none>") << QStringList();
    // LF line ends would come back as CR LF from a rewrite.
    QTest::newRow("read only") << QByteArray("[Main]\nVersion=3.0\n") << QStringList();
    // The names differ from the file only in case, and the Latin-1 path is written as text, yet
    // every value equals what is stored, so nothing counts as a change.
    QTest::newRow("values written as they stand")
        << QByteArray("[MAIN]\nPROFILE=2\nVersion=3.0\nOutput Path=/v/\xe9t\xe9/\n")
        << QStringList{"Main", "Profile", "2", "Main", "Output Path", "/v/\u00e9t\u00e9/"};
}

void TestNewInifile::storeOnlyReadWritesNothing()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    const QString path =
        before == "<none>" ? m_dir.filePath(QStringLiteral("none.ini")) : writeFixture(before);
    TNewInifile ini(path);
    // Reading a key does not mark the store as changed.
    QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), "3.0"), "3.0");
    for (qsizetype i = 0; i + 2 < writes.size(); i += 3)
        ini.WriteString(writes[i], writes[i + 1], writes[i + 2]);
    QVERIFY2(ini.Free(), qPrintable(ini.errorString()));
    // Comparing the exact bytes shows that Free wrote nothing, because any rewrite would turn the
    // LF line ends into CR LF.
    if (before == "<none>")
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(readAll(path), before);
}

void TestNewInifile::freeRewritesWithCrLfAndKeepsBytes()
{
    const QByteArray latin1Byte("name=caf\xe9");
    // The fixture mixes an LF end, a lone CR end and a last line with no end, and holds a byte
    // that is not UTF-8.
    const QString path = writeFixture("[S]\n" + latin1Byte + "\rlast");
    TNewInifile ini(path);
    ini.WriteString(QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("1"));
    QVERIFY(ini.Free());
    // After the rewrite every line ends in CR LF, the last line included. The Latin-1 byte is kept
    // as it was, and the new section [T] follows.
    QCOMPARE(readAll(path), "[S]\r\n" + latin1Byte + "\r\nlast\r\n[T]\r\nk=1\r\n");
}

void TestNewInifile::bytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("before");
    // The section under which Profile is written with the value 3.
    QTest::addColumn<QString>("section"); // where a key is written
    QTest::addColumn<QByteArray>("after");

    // Each file is read as the preferences are and written back with one
    // changed key: every other line comes back in its own bytes.
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF[Main]\r\nVersion=3.0\r\nOutput Path=/v/\r\n"
                      "[Default]\r\nOverwrite=1\r\n")
        << "Main"
        << QByteArray("\xEF\xBB\xBF[Main]\r\nProfile=3\r\nVersion=3.0\r\nOutput Path=/v/\r\n"
                      "[Default]\r\nOverwrite=1\r\n");
    QTest::newRow("Windows-1252") << QByteArray(
                                         "[Main]\r\nOutput Path=C:\\Vid\xe9os\\\r\nProfile=1\r\n"
                                         "[Default]\r\nOutput Path=C:\\Pel\xed"
                                         "culas \x96 \x80\\\r\n")
                                  << "Main"
                                  << QByteArray(
                                         "[Main]\r\nOutput Path=C:\\Vid\xe9os\\\r\nProfile=3\r\n"
                                         "[Default]\r\nOutput Path=C:\\Pel\xed"
                                         "culas \x96 \x80\\\r\n");
    QTest::newRow("zero bytes")
        << QByteArrayLiteral(
               "[Main]\r\nProfile=1\r\nNote=a\0b\r\n\0\0\0\r\n[Default]\r\nSyn Mode=2\r\n")
        << "Default"
        << QByteArrayLiteral("[Main]\r\nProfile=1\r\nNote=a\0b\r\n\0\0\0\r\n[Default]\r\n"
                             "Profile=3\r\nSyn Mode=2\r\n");
}

void TestNewInifile::bytesRoundTrip()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QByteArray, after);
    const QString path = writeFixture(before);
    {
        TNewInifile ini(path);
        // What the main window does at close: every key read is written back.
        for (const QString &s : {QStringLiteral("Main"), QStringLiteral("Default")}) {
            for (const QString &key : {QStringLiteral("Output Path"), QStringLiteral("Version"),
                                       QStringLiteral("Note"), QStringLiteral("Syn Mode")}) {
                const QString value = ini.ReadString(s, key, QStringLiteral("<none>"));
                if (value != QLatin1String("<none>"))
                    ini.WriteString(s, key, value);
            }
        }
        // Profile is new in Main for the first two rows and so lands under the header. In the
        // Windows-1252 row it already exists, and its line changes in place.
        ini.WriteInteger(section, QStringLiteral("Profile"), 3);
        // The inner block ends the store before the file is read back and reopened.
        QVERIFY2(ini.Free(), qPrintable(ini.errorString()));
    }
    QCOMPARE(readAll(path), after);
    TNewInifile reread(path);
    QCOMPARE(reread.ReadInteger(section, QStringLiteral("Profile"), 0), 3);
    // The section Default must still be found after the rewrite.
    QVERIFY(reread.FindSectionLine(QStringLiteral("Default")) >= 0);
}

void TestNewInifile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    // Each row names a way for the save to fail: a full tmpfs, a file size limit, or a tmpfs
    // remounted read-only.
    QTest::newRow("full file system") << "tmpfs";
    QTest::newRow("file size limit") << "rlimit";
    QTest::newRow("read-only file system") << "read-only";
}

void TestNewInifile::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, failure);
    const QString folder = m_dir.filePath(QStringLiteral("limited"));
    QVERIFY(QDir().mkpath(folder));
    // The rlimit row needs no mount. The other rows mount a 64 KiB tmpfs over the folder and skip
    // the test if that is not possible.
    std::unique_ptr<TmpfsMount> mount;
    if (failure != QLatin1String("rlimit")) {
        mount = std::make_unique<TmpfsMount>(folder, 64 * 1024);
        if (!mount->Mounted())
            QSKIP(qPrintable(mount->Why()));
    }
    // A preferences file and a profile, as installed.
    const QByteArray preferences(
        "[Main]\r\nVersion=3.0\r\nProfile=2\r\n[Default]\r\nSyn Mode=0\r\n");
    const QByteArray profile("[Main]\r\nType=mp4\r\nPara=1\r\n0=A\r\n[A]\r\nSort=1\r\nIndex=0\r\n");
    const QString preferencesPath = folder + QStringLiteral("/Preferences.ini");
    const QString profilePath = folder + QStringLiteral("/Profile.apf");
    // Both installed files are written in full before any failure is set up, and the compare of
    // write sizes catches a short write.
    for (const auto &[path, content] :
         {std::pair{preferencesPath, preferences}, std::pair{profilePath, profile}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    std::unique_ptr<FileSizeLimit> limit;
    if (failure == QLatin1String("tmpfs")) {
        // Fill the disk to its last byte.
        QFile filler(folder + QStringLiteral("/filler"));
        // Unbuffered makes each block reach the file system at once, so the loop ends on the first
        // write that no longer fits and leaves the disk full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    } else if (failure == QLatin1String("rlimit")) {
        // The 1024-byte file size limit is far below the size of the long value written below.
        limit = std::make_unique<FileSizeLimit>(1024);
    } else {
        QVERIFY(mount->MakeReadOnly());
    }

    // A value long enough to need more room than the disk or the limit has.
    const QString longPath = QStringLiteral("/videos/") + QString(3000, u'v') + u'/';
    // Both files get the same two writes. The preferences file has no [A] section, so there Index
    // adds a new section, while in the profile it changes an existing line.
    for (const QString &path : {preferencesPath, profilePath}) {
        TNewInifile ini(path);
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Output Path"), longPath);
        ini.WriteInteger(QStringLiteral("A"), QStringLiteral("Index"), 1);
        const Result<void> saved = ini.Save();
        QVERIFY(!saved.ok());
        // The error must begin with "Cannot create file", the quoted path, a full stop and a
        // blank, and errorString must hold the same text.
        QVERIFY2(saved.error().startsWith("Cannot create file \"" + path + "\". "),
                 qPrintable(saved.error()));
        QCOMPARE(ini.errorString(), saved.error());
    }
    // The file size limit is lifted before the old files are read back.
    limit.reset();
    QCOMPARE(readAll(preferencesPath), preferences);
    QCOMPARE(readAll(profilePath), profile);
    // No half-written temporary file is left beside them.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeOne(QStringLiteral("filler"));
    QCOMPARE(left, (QStringList{QStringLiteral("Preferences.ini"), QStringLiteral("Profile.apf")}));
}

void TestNewInifile::unreadableFileIsReportedAndNeverReplaced()
{
    // A socket exists but cannot be opened for reading, even by root.
    const QString path = m_dir.filePath(QStringLiteral("socket.ini"));
    // A Unix socket bound at the path gives a file system entry that the store cannot open as a
    // file.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The path must be shorter than sun_path so that a zeroed byte is left after it to end the
    // name.
    QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

    TNewInifile ini(path);
    // The constructor already records an error for the open, with the same form as the save errors
    // but starting "Cannot open file".
    QVERIFY(ini.errorString().startsWith("Cannot open file \"" + path + "\". "));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("v"));
    QVERIFY(!ini.Free());
    // The failed Free leaves the socket in place and does not replace it with a regular file.
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    ::close(fd);
}

void TestNewInifile::unwritableFileIsReported()
{
    // A directory in the file's place, and a file in the place of its folder.
    const QString directory = m_dir.filePath(QStringLiteral("adir.ini"));
    // A directory sits where the INI file should be.
    QVERIFY(QDir().mkpath(directory));
    // The fixture is a regular file, so a path beneath it has a file where its folder should be.
    const QString blocker = writeFixture("[S]\r\nk=1\r\n");
    for (const QString &path : {directory, blocker + QStringLiteral("/Preferences.ini")}) {
        TNewInifile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));
        const Result<void> saved = ini.Save();
        QVERIFY(!saved.ok());
        QVERIFY2(saved.error().startsWith("Cannot create file \"" + path + "\". "),
                 qPrintable(saved.error()));
        QCOMPARE(ini.errorString(), saved.error());
    }
    // Both obstacles must survive the failed saves unchanged.
    QVERIFY(QFileInfo(directory).isDir());
    QCOMPARE(readAll(blocker), QByteArray("[S]\r\nk=1\r\n"));
}

void TestNewInifile::firstForeignLine_data()
{
    QTest::addColumn<QByteArray>("text");
    // The expected value is the index from 0 of the first line that cannot belong to an INI text.
    QTest::addColumn<int>("line"); // -1: every line is one of an INI text
    // A byte order mark, comments starting with ";" or "#", blank lines, an empty key or value and
    // a non-UTF-8 byte are all accepted as INI lines.
    QTest::newRow("sections, keys, blanks and comments")
        << QByteArray("\xEF\xBB\xBF; note\r\n# note\r\n[Main]\r\n\t \r\nKey=\r\n=v\r\n"
                      "Value=a [b] \xE9\r\n")
        << -1;
    // Text after a closing bracket on a header line is accepted.
    QTest::newRow("text after a header") << QByteArray("  [Main] Profile=1\n") << -1;
    // The third line, with index 2, opens a bracket that never closes.
    QTest::newRow("a header cut off") << QByteArray("[Main]\r\nA=1\r\n[Defa") << 2;
    // A line with neither a header nor an equals sign is foreign.
    QTest::newRow("a key cut off") << QByteArray("[Main]\r\nOutput Pa") << 1;
    QTest::newRow("a closing bracket first") << QByteArray("[Main]\n]x[\n") << 1;
    // The size 20 keeps the zero bytes in the fixture. A zero byte alone is accepted, both inside
    // a line and as a whole line.
    QTest::newRow("zero bytes in a line and as a line")
        << QByteArray("[Main]\nA=1\0\n\0\0\0\nB=2\n", 20) << -1;
    QTest::newRow("a zero byte beside another control character")
        << QByteArray("[Main]\nA=\0\x01\n", 12) << 1;
    // An escape character makes even the first line foreign, before any header has appeared.
    QTest::newRow("an escape character") << QByteArray("A=\x1b[1m\n") << 0;
    QTest::newRow("a delete character") << QByteArray("[Main]\nA=\x7f\n") << 1;
}

// What lets a caller refuse a file that is not an INI text at all.
void TestNewInifile::firstForeignLine()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    // The store is const, so FirstForeignLine can be called on a const store.
    const TNewInifile store(writeFixture(text));
    QCOMPARE(store.FirstForeignLine(), line);
}

QTEST_GUILESS_MAIN(TestNewInifile)
#include "test_newinifile.moc"
