/*
 * Checks the about dialog held by ProgramWindows: its labels' texts and places, its fixed frame,
 * the links' colour and targets, the version read from the program folder's preferences file, and
 * that it blocks the main window while shown. Each test builds fresh windows over an empty
 * temporary program folder, with DesktopRecorder answering message boxes and recording shell
 * opens, and tears both down afterwards. Link clicks are therefore checked against the recorded
 * targets and never reach a real browser.
 */
#include "DesktopRecorder.h"
#include "ui/Desktop.h"
#include "ui/PicturePanel.h"
#include "ui/ProgramWindows.h"
#include "ui/Skin.h"

#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The click is sent to the top-level window at the point mapped into its coordinates, so it is
// routed as a real click would be, and a modal dialog in front can block it.
void clickThroughWindow(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), point));
}

} // namespace

// The about dialog: the product information, its links, and the main window
// taking no input while it shows.
class TestAbout : public QObject
{
    Q_OBJECT

private:
    // The program folder the windows are built over; it is fresh and empty.
    QTemporaryDir m_programDir;
    std::unique_ptr<ProgramWindows> m_windows;
    DesktopRecorder m_desktop;

    TAboutForm &about() { return m_windows->AboutForm; }

private Q_SLOTS:
    // The dialog as the program shows it: skinned, in its substituted fonts.
    void initTestCase() { Skin::Apply(); }
    void init()
    {
        // The program folder has no encoder: adding a file says so in a box
        // that must not wait for a click.
        m_desktop.Install();
        // Built after the handlers are installed, so any message during construction is already
        // recorded.
        m_windows = std::make_unique<ProgramWindows>(QStringList(), m_programDir.path());
    }
    void cleanup()
    {
        // The windows are destroyed first, so anything they ask of the desktop while closing still
        // reaches the recorder.
        m_windows.reset();
        Desktop::ResetHandlers();
    }

    void texts_data();
    void texts();
    void dialogFrame();
    void versionFromPreferences();
    void linksOpenWhatTheyShow();
    void mainWindowTakesNoInputWhileShown();
};

void TestAbout::texts_data()
{
    // Each row's tag is the label's object name; it gives the expected text and top-left position.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("labVersion") << "Version 3.0" << QPoint(400, 48);
    QTest::newRow("labCopyright") << QString::fromUtf8(
                                         "Copyright \u00a9 Korvel Video Software, Ltd. 2008")
                                  << QPoint(40, 134);
    QTest::newRow("labRightsReserved") << "All rights reserved." << QPoint(40, 150);
    QTest::newRow("labVisitWebsite") << "Visit our website" << QPoint(40, 166);
    QTest::newRow("labWebsite") << "https://korvel.example.com/" << QPoint(120, 166);
    QTest::newRow("labMoreProducts") << "More video converting softwares" << QPoint(40, 204);
}

void TestAbout::texts()
{
    QFETCH(QString, text);
    QFETCH(QPoint, position);
    const auto *label = about().findChild<QLabel *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), position);
    // The whole text shows.
    QVERIFY(label->width() >= label->sizeHint().width());
}

void TestAbout::dialogFrame()
{
    QCOMPARE(about().windowTitle(), QStringLiteral("About"));
    QCOMPARE(about().size(), QSize(476, 330));
    // Equal minimum and maximum sizes fix the dialog so it cannot be resized.
    QCOMPARE(about().minimumSize(), about().maximumSize());
    QCOMPARE(about().imgBackground->geometry(), QRect(0, 0, 476, 330));

    const QLabel *name = about().labProgramName;
    QCOMPARE(name->text(), QStringLiteral("Korvel WMV Video Converter"));
    // The name's right edge sits at 460, whatever the text's width.
    QCOMPARE(name->x() + name->width(), 460);
    QCOMPARE(name->y(), 21);
    QVERIFY(name->font().bold() && name->font().italic());
    QCOMPARE(name->font().pixelSize(), 17);
    QCOMPARE(name->font().family(), QStringLiteral("Verdana"));

    QCOMPARE(about().btnOK->text(), QStringLiteral("&OK"));
    QCOMPARE(about().btnOK->geometry(), QRect(376, 284, 75, 25));

    // The links: underlined, with a hand cursor, and drawn in the skin's
    // blue; the underline's pixels are the text's colour whole.
    QCOMPARE(about().labProducts.size(), 3);
    // The website link, the more-products link and each product link.
    for (QLabel *link :
         QList<QLabel *>{about().labWebsite, about().labMore} + about().labProducts) {
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        const QImage shown = link->grab().toImage();
        int blue = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                blue += shown.pixelColor(x, y) == QColor(0x0b, 0x3f, 0xd6);
        }
        // A full underline in the text's colour alone gives about the text's width in blue pixels,
        // so requiring half of it fails when the link is drawn in another colour.
        QVERIFY2(blue >= link->fontMetrics().horizontalAdvance(link->text()) / 2,
                 qPrintable(QStringLiteral("%1: %2 blue pixels").arg(link->text()).arg(blue)));
    }
    // "Visit our website" ends well before the link's text begins, in the
    // font it shows in.
    const QLabel *visit = about().labVisitWebsite;
    const int visitEnd = visit->x() + visit->fontMetrics().horizontalAdvance(visit->text());
    // At least 3 pixels must separate the end of the prompt from where the link's text begins,
    // counting the link label's indent.
    QVERIFY2(visitEnd + 3 <= about().labWebsite->x() + about().labWebsite->indent(),
             qPrintable(QStringLiteral("ends at %1 in %2 %3")
                            .arg(visitEnd)
                            .arg(QFontInfo(visit->font()).family())
                            .arg(QFontInfo(visit->font()).pixelSize())));
}

void TestAbout::versionFromPreferences()
{
    // The fixture's windows are dropped so new ones can be built over a folder holding a
    // preferences file.
    m_windows.reset();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Preferences.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The Version key in the [Main] section replaces the version shown by default.
    file.write("[Main]\nVersion=3.2\n");
    file.close();
    m_windows = std::make_unique<ProgramWindows>(QStringList(), dir.path());
    QCOMPARE(about().labVersion->text(), QStringLiteral("Version 3.2"));
}

void TestAbout::linksOpenWhatTheyShow()
{
    m_windows->MainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_windows->MainForm));
    m_windows->MainForm.tbtnAboutClick();
    QVERIFY(QTest::qWaitForWindowExposed(&about()));

    clickThroughWindow(about().labWebsite, {5, 5});
    // The website link opens exactly the text it shows.
    QCOMPARE(m_desktop.opened, QStringList{about().labWebsite->text()});

    m_desktop.opened.clear();
    const ProgramInfo &info = m_windows->MainForm.Info();
    for (int index = 0; index < about().labProducts.size(); ++index) {
        // Each product label shows its name from the program information, in order.
        QCOMPARE(about().labProducts[index]->text(), info.otherProducts[index].name);
        clickThroughWindow(about().labProducts[index], {5, 5});
    }
    clickThroughWindow(about().labMore, {5, 5});
    QStringList expected;
    for (const ProgramInfo::Product &product : info.otherProducts)
        expected << product.address;
    // Products open in order, then the more-products link opens the website.
    expected << info.webSite;
    QCOMPARE(m_desktop.opened, expected);
    // Every address is on a domain reserved for examples.
    for (const QString &address : expected)
        QVERIFY2(QUrl(address).host().endsWith(QLatin1String("example.com")), qPrintable(address));
}

void TestAbout::mainWindowTakesNoInputWhileShown()
{
    TMainForm &main = m_windows->MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A listed task hides the welcome panel, so the Help button can be reached by a click.
    main.AddTask(QStringLiteral("/videos/first.avi"));
    main.tbtnAboutClick();
    // show() returned: no loop of its own runs inside the click.
    QVERIFY(about().isVisible());
    QCOMPARE(QApplication::activeModalWidget(), &about());
    // While the dialog is modal, the click on Help is blocked and nothing opens.
    clickThroughWindow(main.sbtnHelp, main.sbtnHelp->rect().center());
    QVERIFY(m_desktop.opened.isEmpty());

    clickThroughWindow(about().btnOK, about().btnOK->rect().center());
    QVERIFY(!about().isVisible());
    clickThroughWindow(main.sbtnHelp, main.sbtnHelp->rect().center());
    // With the dialog closed, the same click opens the help once.
    QCOMPARE(m_desktop.opened.size(), 1);

    // Shown again, then closed with Escape as with its close box.
    main.tbtnAboutClick();
    QVERIFY(about().isVisible());
    QTest::keyClick(&about(), Qt::Key_Escape);
    QVERIFY(!about().isVisible());
    // Escape closes the dialog and leaves no modal widget active.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
