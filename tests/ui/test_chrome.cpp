#include "DesktopRecorder.h"
#include "WindowRuns.h"
#include "ui/Desktop.h"
#include "ui/FlatButton.h"
#include "ui/PictureButton.h"
#include "ui/PicturePanel.h"
#include "ui/Pictures.h"
#include "ui/ProgramWindows.h"
#include "ui/Skin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where a mouse event at a point of widget enters the window.
QPoint inWindow(const QWidget *widget, const QPoint &point)
{
    return widget->mapTo(widget->window(), point);
}

} // namespace

// The main window's chrome: its regions at their places, the welcome panel,
// the tool bars' pictures, the Start and Stop picture buttons in their
// corner, and the About and Help buttons.
class TestChrome : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_programDir;
    std::unique_ptr<ProgramWindows> m_windows;
    DesktopRecorder m_desktop;

    TMainForm &main() { return m_windows->MainForm; }
    void showMain()
    {
        main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }

private Q_SLOTS:
    // The window as the program shows it: skinned, in its substituted fonts.
    void initTestCase() { Skin::Apply(); }
    void init()
    {
        // The program folder has no encoder: adding a file says so in a box
        // that must not wait for a click.
        m_desktop.Install();
        m_windows = std::make_unique<ProgramWindows>(QStringList(), m_programDir.path());
    }
    void cleanup()
    {
        m_windows.reset();
        Desktop::ResetHandlers();
    }

    void geometry_data();
    void geometry();
    void toolBarButtons_data();
    void toolBarButtons();
    void everyPictureIsDrawn();
    void scrollBoxInTheWindowBackground();
    void welcomePanelHidesForGood();
    void nothingUnderTheWelcomePanelTakesTheFocus();
    void pictureButtons_data();
    void pictureButtons();
    void startAndStopShareTheirPlace();
    void helpOpensTheHelpFile();
    void aboutShowsTheDialog();
};

void TestChrome::geometry_data()
{
    // Every region, strip and control of the layout, relative to its parent.
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    const auto row = [](const char *name, const char *parent, const QRect &rect) {
        QTest::newRow(name) << QString::fromLatin1(parent) << rect;
    };
    row("panTop", "MainForm", {0, 0, 812, 15});
    row("panMain", "MainForm", {0, 15, 552, 442});
    row("Panel2", "panMain", {0, 0, 10, 442});
    row("imgMainBackground", "panMain", {10, 0, 542, 442});
    row("ltvTask", "panMain", {18, 12, 519, 323});
    row("panbg", "panMain", {18, 12, 519, 357});
    row("imgWelcome", "panbg", {53, 78, 413, 170});
    row("panSmallToolbar", "panMain", {18, 334, 519, 35});
    row("panToolbar", "panMain", {0, 380, 552, 62});
    row("Panel3", "panToolbar", {0, 0, 10, 62});
    row("panProfile", "MainForm", {552, 15, 260, 442});
    row("panPreview", "panProfile", {0, 0, 260, 225});
    row("imgProfileCaption", "panProfile", {0, 225, 250, 21});
    row("ScrollBox1", "panProfile", {6, 246, 237, 196});
    row("panRight", "panProfile", {250, 225, 10, 217});
    row("panBottom", "MainForm", {0, 457, 812, 90});
    row("panLeft", "panBottom", {0, 0, 10, 90});
    row("panBottomRight", "panBottom", {10, 0, 802, 90});
    row("panBottomCenter", "panBottomRight", {0, 0, 637, 90});
    row("panBottomLeft", "panBottomRight", {0, 0, 637, 90});
    row("Panel1", "panBottomRight", {637, 0, 165, 90});
    row("Image3", "Panel1", {0, 0, 165, 90});
    row("imgStart", "Panel1", {16, 16, 133, 65});
    row("imgStop", "Panel1", {16, 16, 133, 65});
}

void TestChrome::geometry()
{
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    showMain();
    QCOMPARE(main().size(), QSize(812, 547));
    const QWidget *widget =
        main().findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), rect);
}

void TestChrome::toolBarButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("pictureSize");
    QTest::newRow("sbtnDelete") << "Delete"
                                << "panSmallToolbar" << QRect(11, 6, 75, 22) << 16;
    QTest::newRow("sbtnClear") << "Clear"
                               << "panSmallToolbar" << QRect(91, 6, 75, 22) << 16;
    QTest::newRow("sbtnUp") << "Move Up"
                            << "panSmallToolbar" << QRect(171, 6, 85, 22) << 16;
    QTest::newRow("sbtnDown") << "Move Down"
                              << "panSmallToolbar" << QRect(260, 6, 85, 22) << 16;
    QTest::newRow("sbtnAbout") << "About"
                               << "panSmallToolbar" << QRect(350, 6, 75, 22) << 16;
    QTest::newRow("sbtnHelp") << "Help"
                              << "panSmallToolbar" << QRect(430, 6, 75, 22) << 16;
    QTest::newRow("tbtnAddFile") << "Add File"
                                 << "panToolbar" << QRect(19, 10, 99, 41) << 32;
    QTest::newRow("tbtnAddDir") << "Add Dir"
                                << "panToolbar" << QRect(124, 10, 99, 41) << 32;
    QTest::newRow("tbtnSetting") << "Settings"
                                 << "panToolbar" << QRect(229, 10, 100, 41) << 32;
}

void TestChrome::toolBarButtons()
{
    QFETCH(QString, text);
    QFETCH(QString, bar);
    QFETCH(QRect, rect);
    QFETCH(int, pictureSize);
    const auto *button =
        main().findChild<FlatButton *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->parentWidget()->objectName(), bar);
    QCOMPARE(button->geometry(), rect);
    QCOMPARE(button->iconSize(), QSize(pictureSize, pictureSize));
    QCOMPARE(Pictures::NaturalSize(button->PictureName()), QSize(pictureSize, pictureSize));
    // Its own normal, hover and disabled pictures.
    const QIcon icon = button->icon();
    const QImage normal = icon.pixmap(pictureSize, QIcon::Normal).toImage();
    QVERIFY(normal != icon.pixmap(pictureSize, QIcon::Active).toImage());
    QVERIFY(normal != icon.pixmap(pictureSize, QIcon::Disabled).toImage());
    QVERIFY(Skin::IsExcluded(button));
    // The large buttons' captions are light grey over their dark bar.
    if (pictureSize == 32)
        QCOMPARE(button->CaptionColour().rgb(), QColor(0xeb, 0xeb, 0xeb).rgb());
}

void TestChrome::everyPictureIsDrawn()
{
    m_windows->AboutForm.show();
    const QList<PicturePanel *> panels =
        main().findChildren<PicturePanel *>() + m_windows->AboutForm.findChildren<PicturePanel *>();
    QVERIFY(panels.size() >= 9);
    for (const PicturePanel *panel : panels) {
        const QImage picture = Pictures::Picture(panel->PictureName(), panel->size()).toImage();
        QVERIFY2(!picture.isNull(), qPrintable(panel->objectName()));
        // Drawn, not blank: the picture has more than one colour.
        const QRgb first = picture.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < picture.height() && !varied; y += 3)
            for (int x = 0; x < picture.width() && !varied; x += 3)
                varied = picture.pixel(x, y) != first;
        QVERIFY2(varied, qPrintable(panel->objectName()));
    }
    for (const char *button : {"start", "stop"}) {
        const auto states = Pictures::ButtonStates(QLatin1String(button));
        for (const QPixmap &state : states)
            QCOMPARE(state.size(), QSize(133, 65));
        QVERIFY(states[0].toImage() != states[1].toImage());
        QVERIFY(states[1].toImage() != states[2].toImage());
        // Drawn transparent around their rounded face.
        QCOMPARE(states[0].toImage().pixelColor(0, 0).alpha(), 0);
    }
}

void TestChrome::scrollBoxInTheWindowBackground()
{
    showMain();
    // Beside the video editor, which is narrower than the box: the colour the
    // editors' cells are drawn on, not the column's.
    const QImage shown = main().ScrollBox1->grab().toImage();
    QCOMPARE(main().vleVideo->geometry().right(), 215);
    QCOMPARE(shown.pixelColor(219, 100).rgb(), QColor(255, 255, 255).rgb());
    QCOMPARE(main().vleVideo->palette().color(QPalette::Base).rgb(), QColor(255, 255, 255).rgb());
}

void TestChrome::welcomePanelHidesForGood()
{
    showMain();
    const auto reachable = [this](QWidget *button) {
        return main().childAt(inWindow(button, button->rect().center())) == button;
    };
    // At start the welcome panel covers the list and the six small buttons.
    QVERIFY(main().panbg->isVisible());
    const QWidget *overList = main().childAt(inWindow(main().ltvTask, {100, 100}));
    QVERIFY(overList == main().panbg || main().panbg->isAncestorOf(overList));
    for (QToolButton *button : {main().sbtnDelete, main().sbtnClear, main().sbtnUp, main().sbtnDown,
                                main().sbtnAbout, main().sbtnHelp})
        QVERIFY2(!reachable(button), qPrintable(button->objectName()));
    QCOMPARE(main().labProgramName->text(), QStringLiteral("WMV Video Converter"));
    QCOMPARE(main().labProgramName->geometry().x() + main().labProgramName->width(), 495);
    QVERIFY(main().labProgramName->alignment() & Qt::AlignRight);
    QVERIFY(main().labProgramName->font().bold() && main().labProgramName->font().italic());
    QCOMPARE(main().labProgramName->font().pixelSize(), 17);

    main().AddTask(QStringLiteral("/videos/first.avi"));
    QVERIFY(WindowRuns::AddingEnded(main()));
    QVERIFY(!main().panbg->isVisible());
    main().tbtnClearClick();
    QCOMPARE(main().ltvTask->RowCount(), 0);
    // Clearing the list does not bring it back: About and Help stay in reach.
    QVERIFY(!main().panbg->isVisible());
    for (QToolButton *button : {main().sbtnAbout, main().sbtnHelp})
        QVERIFY2(reachable(button), qPrintable(button->objectName()));
}

void TestChrome::nothingUnderTheWelcomePanelTakesTheFocus()
{
    showMain();
    QVERIFY(QTest::qWaitForWindowActive(&main()));
    // Every widget Tab reaches, around the whole chain from the output path.
    const auto reachedByTab = [this] {
        main().edtOutputdir->setFocus();
        QSet<QWidget *> reached;
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        return reached;
    };
    const auto covered = [this](QWidget *widget) {
        return widget == main().ltvTask || main().ltvTask->isAncestorOf(widget) ||
               main().panSmallToolbar->isAncestorOf(widget);
    };
    QSet<QWidget *> reached = reachedByTab();
    QVERIFY(reached.contains(main().tbtnAddFile));
    for (QWidget *widget : reached)
        QVERIFY2(!covered(widget), qPrintable(widget->objectName()));

    // Uncovered, the list takes the focus; the small bar's flat buttons
    // still do not, as they draw no focus frame.
    main().AddTask(QStringLiteral("/videos/first.avi"));
    QVERIFY(WindowRuns::AddingEnded(main()));
    reached = reachedByTab();
    QVERIFY(reached.contains(main().ltvTask));
    for (QWidget *widget : reached)
        QVERIFY2(!main().panSmallToolbar->isAncestorOf(widget), qPrintable(widget->objectName()));
}

void TestChrome::pictureButtons_data()
{
    // Steps: "over" a move over the button, "press" and "release" on it,
    // "releaseOutside" a release after moving onto the tool bar,
    // "frame", "frameRight", "frameBelow" moves onto Image3's margins,
    // "strip" a move over the settings bar inside panBottomRight and
    // "selector" one over its profile selector.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("starts");
    QTest::newRow("hover once, press, release, off onto the frame")
        << QStringList{"over", "over", "press", "release", "frame"} << QList<int>{1, 1, 2, 1, 0}
        << 1;
    QTest::newRow("each of the frame's margins restores the normal picture")
        << QStringList{"over", "frame", "over", "frameRight", "over", "frameBelow"}
        << QList<int>{1, 0, 1, 0, 1, 0} << 0;
    QTest::newRow("off over panBottomRight and the controls in it")
        << QStringList{"over", "strip", "over", "selector"} << QList<int>{1, 0, 1, 0} << 0;
    QTest::newRow("released outside: hover, no conversion, then the frame restores")
        << QStringList{"over", "press", "releaseOutside", "frame"} << QList<int>{1, 2, 1, 0} << 0;
}

void TestChrome::pictureButtons()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, states);
    QFETCH(int, starts);
    showMain();
    // One task, so that a click on Start would start a batch; the encoder
    // does not exist, so nothing is converted either way.
    main().AddTask(QStringLiteral("/videos/first.avi"));
    QVERIFY(WindowRuns::AddingEnded(main()));
    int batches = 0;
    Desktop::SetMessageHandler([&](QWidget *, const QString &, const QString &) { ++batches; });
    main().edtOutputdir->setText(QStringLiteral("/no/such/folder/"));

    PictureButton *start = main().imgStart;
    QWindow *window = main().windowHandle();
    const QPoint onButton = inWindow(start, {60, 30});
    const QMap<QString, QPoint> places = {
        {"frame", inWindow(main().Image3, {5, 40})},
        {"frameRight", inWindow(main().Image3, {160, 40})},
        {"frameBelow", inWindow(main().Image3, {80, 86})},
        {"strip", inWindow(main().panBottomCenter, {5, 5})},
        {"selector", inWindow(main().cmbProfile, {20, 10})},
        {"outside", inWindow(main().panToolbar, {400, 30})},
    };
    QTest::mouseMove(window, inWindow(main().ltvTask, {5, 5}));
    QList<int> seen;
    for (const QString &step : steps) {
        if (step == QLatin1String("over")) {
            QTest::mouseMove(window, onButton + QPoint(int(seen.size()), 0));
        } else if (step == QLatin1String("press")) {
            QTest::mousePress(window, Qt::LeftButton, {}, onButton);
        } else if (step == QLatin1String("release")) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, onButton);
        } else if (step == QLatin1String("releaseOutside")) {
            QTest::mouseMove(window, places.value("outside"));
            QTest::mouseRelease(window, Qt::LeftButton, {}, places.value("outside"));
        } else {
            QVERIFY(places.contains(step));
            QTest::mouseMove(window, places.value(step));
        }
        seen << start->State();
    }
    QCOMPARE(seen, states);
    // A started batch fails at once on the missing output folder, with a message.
    QCOMPARE(batches, starts);
}

void TestChrome::startAndStopShareTheirPlace()
{
    showMain();
    QVERIFY(main().imgStart->isVisible());
    QVERIFY(!main().imgStop->isVisible());
    QCOMPARE(main().imgStart->accessibleName(), QStringLiteral("Start"));
    QCOMPARE(main().imgStop->accessibleName(), QStringLiteral("Stop"));
    // A click on Start with an empty list does nothing.
    QTest::mouseClick(main().windowHandle(), Qt::LeftButton, {},
                      inWindow(main().imgStart, {60, 30}));
    QVERIFY(main().imgStart->isVisible());
    QVERIFY(!main().panBottomLeft->isVisible());
}

void TestChrome::helpOpensTheHelpFile()
{
    showMain();
    main().AddTask(QStringLiteral("/videos/first.avi"));
    QVERIFY(WindowRuns::AddingEnded(main()));
    QTest::mouseClick(main().windowHandle(), Qt::LeftButton, {},
                      inWindow(main().sbtnHelp, main().sbtnHelp->rect().center()));
    QCOMPARE(m_desktop.opened, QStringList{m_programDir.path() + QStringLiteral("/Velunor.chm")});
    QCOMPARE(main().HelpFile(), m_desktop.opened.first());
}

void TestChrome::aboutShowsTheDialog()
{
    showMain();
    main().AddTask(QStringLiteral("/videos/first.avi"));
    QVERIFY(WindowRuns::AddingEnded(main()));
    QTest::mouseClick(main().windowHandle(), Qt::LeftButton, {},
                      inWindow(main().sbtnAbout, main().sbtnAbout->rect().center()));
    QVERIFY(m_windows->AboutForm.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&m_windows->AboutForm));
    // Placed over the centre of the main window.
    const QPoint offset =
        m_windows->AboutForm.frameGeometry().center() - main().frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    m_windows->AboutForm.close();
}

QTEST_MAIN(TestChrome)
#include "test_chrome.moc"
