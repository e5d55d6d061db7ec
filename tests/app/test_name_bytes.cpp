#include "app/NameBytes.h"

#include <QtTest>

// File names are bytes; the program holds them as text and shows the rest.
class TestNameBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownBytes_data();
    void shownBytes();
};

void TestNameBytes::shownBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("namesAFile"); // some text leads back to these bytes
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray("/v/clip.avi") << true << "/v/clip.avi";
    QTest::newRow("accents and CJK") << QByteArray("/v/é 視頻.avi") << true << "/v/é 視頻.avi";
    QTest::newRow("a Latin-1 byte") << QByteArray("lat\xe9.avi") << false << "lat\\xE9.avi";
    QTest::newRow("a cut-off sequence")
        << QByteArray("a\xe2\x82.avi") << false << "a\\xE2\\x82.avi";
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf") << false << "a\\xC0\\xAF";
    QTest::newRow("a surrogate") << QByteArray("a\xed\xa0\x80") << false << "a\\xED\\xA0\\x80";
    // Text, but acting on a terminal or breaking the line it is shown on.
    QTest::newRow("an escape sequence")
        << QByteArray("red\x1b[31m.avi") << true << "red\\x1B[31m.avi";
    QTest::newRow("a line break and a tab") << QByteArray("a\nb\tc") << true << "a\\x0Ab\\x09c";
    QTest::newRow("delete") << QByteArray("a\x7f") << true << "a\\x7F";
    QTest::newRow("a C1 control") << QByteArray("a\xc2\x85z") << true << "a\\u0085z";
}

void TestNameBytes::shownBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, namesAFile);
    QFETCH(QString, shown);

    const std::optional<QString> path = NameBytes::ToPath(bytes);
    QCOMPARE(path.has_value(), namesAFile);
    QCOMPARE(NameBytes::Printable(bytes), shown);
    // Text is shown as its bytes would be.
    if (path)
        QCOMPARE(NameBytes::Printable(*path), shown);
}

QTEST_GUILESS_MAIN(TestNameBytes)
#include "test_name_bytes.moc"
