#include "ui/ProgramWindows.h"
#include "ui/Skin.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// How far the frame's centre may be from the main window's: the halves of
// odd sizes round.
constexpr int CentreTolerance = 1;

// The window with the frame the window manager drew around it, as the
// window system tells it.
QRect withFrame(const QWidget *window)
{
    return window->windowHandle()->frameGeometry();
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

// Where the dialogs show, as the window system places them: over the centre
// of the main window, both counted with their frames, and at the same place
// every time. Runs on an X display under a window manager (ctest starts
// both).
class TestDialogPlacement : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_programDir;
    std::unique_ptr<ProgramWindows> m_windows;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        Skin::Apply();
    }
    void cleanup() { m_windows.reset(); }

    void sameCentredPlaceEveryTime_data();
    void sameCentredPlaceEveryTime();
};

void TestDialogPlacement::sameCentredPlaceEveryTime_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("about") << "AboutForm";
    QTest::newRow("settings") << "SettingForm";
    QTest::newRow("size") << "SizeForm";
}

void TestDialogPlacement::sameCentredPlaceEveryTime()
{
    QFETCH(QString, dialog);
    m_windows = std::make_unique<ProgramWindows>(QStringList(), m_programDir.path());
    TMainForm &main = m_windows->MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const bool framed = qEnvironmentVariableIsSet("KORVEL_WINDOW_MANAGER");
    if (framed)
        QTRY_VERIFY(!main.windowHandle()->frameMargins().isNull());
    // Out of the screen's centre, where any placement would look right.
    main.move(main.pos() + QPoint(-110, 70));
    QTRY_COMPARE(withFrame(&main).topLeft(), main.pos());

    QWidget *window = nullptr;
    std::function<void()> show;
    if (dialog == QLatin1String("AboutForm")) {
        window = &m_windows->AboutForm;
        show = [&main] {
            main.tbtnAboutClick();
        };
    } else if (dialog == QLatin1String("SettingForm")) {
        window = &m_windows->SettingForm;
        show = [&main] {
            main.tbtnSettingClick();
        };
    } else {
        window = &m_windows->SizeForm;
        show = [this] {
            m_windows->SizeForm.ShowForm();
        };
    }

    QRect first;
    for (int showing = 1; showing <= 3; ++showing) {
        show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (framed)
            QTRY_VERIFY(!window->windowHandle()->frameMargins().isNull());
        const auto offCentre = [&] {
            return (withFrame(window).center() - withFrame(&main).center()).manhattanLength();
        };
        QTRY_VERIFY2(offCentre() <= CentreTolerance,
                     qPrintable(QStringLiteral("showing %1: %2 over %3")
                                    .arg(showing)
                                    .arg(describe(withFrame(window)), describe(withFrame(&main)))));
        if (showing == 1)
            first = withFrame(window);
        else
            QCOMPARE(withFrame(window), first);
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }
}

QTEST_MAIN(TestDialogPlacement)
#include "test_dialog_placement.moc"
