#include "ui/ProgramWindows.h"
#include "ui/Skin.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The title the window system shows for a window: its _NET_WM_NAME as xprop
// reads it, or an empty text when it cannot be read.
QString windowSystemTitle(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return QString();
    // _NET_WM_NAME(UTF8_STRING) = "Title"
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype open = line.indexOf(u'"');
    if (open < 0 || !line.endsWith(u'"'))
        return QString();
    return line.mid(open + 1, line.size() - open - 2);
}

} // namespace

// The windows' titles as the window system shows them: nothing may be
// appended to them. Runs on an X display (ctest starts it under xvfb-run).
class TestWindowTitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        Skin::Apply();
    }

    void titles();
};

void TestWindowTitles::titles()
{
    QTemporaryDir dir;
    ProgramWindows windows({}, dir.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_COMPARE(windowSystemTitle(main), QStringLiteral("Korvel WMV Video Converter V3.0"));

    main.tbtnAboutClick();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.AboutForm));
    QTRY_COMPARE(windowSystemTitle(windows.AboutForm), QStringLiteral("About"));
    windows.AboutForm.close();

    main.tbtnSettingClick();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.SettingForm));
    QTRY_COMPARE(windowSystemTitle(windows.SettingForm), QStringLiteral("Settings"));
    windows.SettingForm.close();
    main.close();
}

QTEST_MAIN(TestWindowTitles)
#include "test_window_titles.moc"
