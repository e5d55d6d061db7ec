/*
 * Tests the skin module. SkinSheet turns a source with @colour definitions and $name uses into a
 * plain style sheet plus a list of problems. Skin applies the program's sheet to the whole
 * application, maps window fonts onto installed families and leaves widgets marked as excluded as
 * they were. QtTest runs the slots in declaration order, and Skin::Apply changes application-wide
 * state that later tests inherit. For that reason markedControlsAreLeftAlone, which needs an
 * unskinned start, comes before the other tests that apply the skin. Helpers collect the excluded
 * widgets and any texts that overflow their fixed boxes.
 */
#include "ui/FlatButton.h"
#include "ui/ProgramWindows.h"
#include "ui/Skin.h"
#include "ui/SkinSheet.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The widgets of a window the skin must leave alone.
QList<QWidget *> excludedWidgets(QWidget *window)
{
    // findChildren searches all levels below the window; Skin::IsExcluded decides which widgets
    // count.
    QList<QWidget *> widgets;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (Skin::IsExcluded(widget))
            widgets << widget;
    }
    return widgets;
}

// The texts of a window that must fit their fixed boxes.
QStringList textsThatDoNotFit(QWidget *window)
{
    // Each overflow adds one line such as `name "text" needs W x H in w x h`, so a failure lists
    // every offender at once.
    QStringList failures;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Word-wrapped labels are skipped, since wrapping changes the size the text needs.
        if (label->text().isEmpty() || label->wordWrap())
            continue;
        // Measured with no flags, so the text is one line unless it contains line breaks. It is
        // compared with contentsRect, the area inside frame and margins.
        const QSize needed = label->fontMetrics().size(0, label->text());
        if (needed.width() > label->contentsRect().width() ||
            needed.height() > label->contentsRect().height())
            failures << QStringLiteral("%1 \"%2\" needs %3 x %4 in %5 x %6")
                            .arg(label->objectName(), label->text())
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(label->contentsRect().width())
                            .arg(label->contentsRect().height());
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Hidden buttons are skipped; isVisibleTo judges visibility relative to the window, not
        // the screen.
        if (button->text().isEmpty() || !button->isVisibleTo(window))
            continue;
        // The editors' "-" and "+" are drawn in 12 pixels without the
        // margins a button's size hint asks for: the glyph itself must fit.
        const int needed = button->property("collapseButton").toBool()
                               ? button->fontMetrics().horizontalAdvance(button->text()) + 2
                               : button->sizeHint().width();
        // Buttons are checked for width only.
        if (needed > button->width())
            failures << QStringLiteral("%1 \"%2\" needs %3 in %4")
                            .arg(button->objectName(), button->text())
                            .arg(needed)
                            .arg(button->width());
    }
    return failures;
}

} // namespace

// The skin: one style sheet whose colours are defined once, applied to every
// window and the standard dialogs, leaving the marked controls alone, with
// the windows' fonts mapped onto fonts that are installed.
class TestSkin : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every test of this object as the program folder.
    QTemporaryDir m_programDir;

private Q_SLOTS:
    void sheetRules_data();
    void sheetRules();
    void programSheetIsSound();
    void markedControlsAreLeftAlone();
    void standardDialogsAreSkinned();
    void fontsAreSubstituted();
    void textsFitTheirBoxes();
    void noWidgetHasASheetOfItsOwn();
};

// Definition lines are removed but keep their line break, so each expected sheet starts with one
// newline per definition.
void TestSkin::sheetRules_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("a name becomes its value, as often as it is used")
        << "@colour text #102030;\nQLabel { color: $text; }\nQMenu { color: $text; }"
        << "\nQLabel { color: #102030; }\nQMenu { color: #102030; }" << QStringList();
    QTest::newRow("a translucent colour")
        << "@colour glow rgba(1, 2, 3, 40);\nQWidget { background: $glow; }"
        << "\nQWidget { background: rgba(1, 2, 3, 40); }" << QStringList();
    QTest::newRow("a longer name is not taken for a shorter one")
        << "@colour a #000001;\n@colour ab #000002;\nX { color: $ab; }"
        << "\n\nX { color: #000002; }" << QStringList();
    QTest::newRow("selectors keep their hashes; comments define and use nothing")
        << "@colour text #102030;\n/* #ffffff on blue, $text, @colour x #000000; */\n"
           "#panMain QLabel { color: $text; }"
        << "\n#panMain QLabel { color: #102030; }" << QStringList();
    // An undefined name is replaced with nothing and reported.
    QTest::newRow("a name used but not defined")
        << "QLabel { color: $missing; }"
        << "QLabel { color: ; }" << QStringList{"missing is used but not defined"};
    // When a name is defined twice, the last value wins and the duplicate is reported.
    QTest::newRow("a name defined twice")
        << "@colour text #000000;\n@colour text #ffffff;\nQLabel { color: $text; }"
        << "\n\nQLabel { color: #ffffff; }" << QStringList{"text is defined twice"};
    // A value that is not a colour is still substituted, but it is reported.
    QTest::newRow("a value that is no colour")
        << "@colour text bluish;\nQLabel { color: $text; }"
        << "\nQLabel { color: bluish; }" << QStringList{"text has no readable colour"};
    // Literal colours in rules (hex, rgb(, named) are each reported and left in place.
    QTest::newRow("colours written in rules")
        << "QLabel { color: #abcdef; background: rgb(1, 2, 3); border-color: white; }"
        << "QLabel { color: #abcdef; background: rgb(1, 2, 3); border-color: white; }"
        << QStringList{"a colour is written in a rule: #abcdef",
                       "a colour is written in a rule: rgb(",
                       "a colour is written in a rule: white"};
}

void TestSkin::sheetRules()
{
    QFETCH(QString, source);
    QFETCH(QString, sheet);
    QFETCH(QStringList, problems);
    // Parse gives both the finished sheet and the problem list, checked together against the row.
    const SkinSheet parsed = SkinSheet::Parse(source);
    QCOMPARE(parsed.StyleSheet(), sheet);
    QCOMPARE(parsed.Problems(), problems);
}

void TestSkin::programSheetIsSound()
{
    // The program's own sheet must parse with no problems, contain a QPushButton rule and have no
    // '$' left, meaning every name was replaced.
    const SkinSheet &sheet = Skin::Sheet();
    QVERIFY2(sheet.Problems().isEmpty(), qPrintable(sheet.Problems().join(u'\n')));
    QVERIFY(sheet.StyleSheet().contains(QLatin1String("QPushButton")));
    QVERIFY(!sheet.StyleSheet().contains(u'$'));
    // The marker is a promise of the rules: no selector names it.
    QVERIFY(!sheet.StyleSheet().contains(QLatin1String(Skin::ExcludedProperty)));
    // Texts over the dark pictures are the light grey 15461355.
    QCOMPARE(Skin::Colour("lightText").rgb(), QColor(0xeb, 0xeb, 0xeb).rgb());
}

void TestSkin::markedControlsAreLeftAlone()
{
    // Needs an unskinned application; this depends on no earlier slot having called Skin::Apply.
    QVERIFY(!Skin::IsApplied());
    // The fonts first: they are not what this compares.
    Skin::InstallFonts();
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Both windows must include each listed name among their excluded widgets. The images grabbed
    // before and after the sheet is applied must then match pixel for pixel.
    const QList<QWidget *> excluded =
        excludedWidgets(&main) + excludedWidgets(&windows.SettingForm);
    QStringList names;
    for (const QWidget *widget : excluded)
        names << widget->objectName();
    for (const char *name :
         {"panTop", "panLeft", "panRight", "Panel2", "Panel3", "panSmallToolbar", "sbtnDelete",
          "sbtnClear", "sbtnUp", "sbtnDown", "sbtnAbout", "sbtnHelp", "tbtnAddFile", "tbtnAddDir",
          "tbtnSetting", "sbtnPlay", "sbtnPause", "sbtnStop", "sbtnBrowse"})
        QVERIFY2(names.contains(QLatin1String(name)), name);

    QList<QImage> before;
    for (QWidget *widget : excluded)
        before << widget->grab().toImage();
    const QImage skinnedBefore = main.bbtnSetting->grab().toImage();

    Skin::Apply();
    QVERIFY(Skin::IsApplied());
    QVERIFY(!qApp->styleSheet().isEmpty());
    // Lets pending style-change events reach the widgets before the second grab.
    QCoreApplication::processEvents();
    for (qsizetype index = 0; index < excluded.size(); ++index)
        QVERIFY2(excluded[index]->grab().toImage() == before[index],
                 qPrintable(excluded[index]->objectName()));
    // The comparison means something: a skinned control did change.
    QVERIFY(main.bbtnSetting->grab().toImage() != skinnedBefore);
    main.close();
}

void TestSkin::standardDialogsAreSkinned()
{
    Skin::Apply();
    // Each dialog's palette, once polished, must carry the sheet's window colour.
    const QColor window = Skin::Colour("window");
    QMessageBox box(QMessageBox::Information, QStringLiteral("Caption"), QStringLiteral("Text"),
                    QMessageBox::Ok);
    box.ensurePolished();
    QCOMPARE(box.palette().color(QPalette::Window), window);
    QFileDialog picker;
    // A widget-based picker is needed, since the style sheet cannot reach a native one.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.ensurePolished();
    QCOMPARE(picker.palette().color(QPalette::Window), window);
    ProgramWindows windows({}, m_programDir.path());
    for (QWidget *dialog : std::initializer_list<QWidget *>{
             &windows.SettingForm, &windows.AboutForm, &windows.SizeForm}) {
        dialog->ensurePolished();
        QCOMPARE(dialog->palette().color(QPalette::Window), window);
    }
}

void TestSkin::fontsAreSubstituted()
{
    Skin::Apply();
    // QFontInfo reports the family actually resolved, so it shows the substitution rather than the
    // name requested.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(),
             QStringLiteral("Liberation Sans"));
    QFont welcome(QStringLiteral("Verdana"));
    welcome.setBold(true);
    welcome.setItalic(true);
    const QFontInfo shown(welcome);
    QCOMPARE(shown.family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(shown.bold());
    QVERIFY(shown.italic());
    // The application font keeps its requested family and size; only the resolution is mapped.
    QCOMPARE(QApplication::font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(QApplication::font().pointSize(), 8);
}

void TestSkin::textsFitTheirBoxes()
{
    Skin::Apply();
    ProgramWindows windows({}, m_programDir.path());
    windows.MainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
    // The bottom-left panel starts hidden, so it is shown to have its texts checked too.
    windows.MainForm.panBottomLeft->show();
    QCOMPARE(QFontInfo(windows.MainForm.font()).family(), QStringLiteral("Liberation Sans"));
    for (QWidget *window : std::initializer_list<QWidget *>{&windows.MainForm, &windows.AboutForm,
                                                            &windows.SettingForm}) {
        // Polishing every child first applies the sheet's fonts and metrics before the texts are
        // measured.
        window->ensurePolished();
        for (QWidget *child : window->findChildren<QWidget *>())
            child->ensurePolished();
        const QStringList failures = textsThatDoNotFit(window);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
    windows.MainForm.close();
}

void TestSkin::noWidgetHasASheetOfItsOwn()
{
    // One sheet for the whole program: a widget's own sheet would override it
    // unseen and scatter the colours again.
    ProgramWindows windows({}, m_programDir.path());
    for (QWidget *window : std::initializer_list<QWidget *>{
             &windows.MainForm, &windows.AboutForm, &windows.SettingForm, &windows.SizeForm}) {
        // The window itself is included, since a sheet set on it would also override the
        // application sheet.
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets << window;
        for (const QWidget *widget : widgets)
            QVERIFY2(widget->styleSheet().isEmpty(), qPrintable(widget->objectName()));
    }
}

QTEST_MAIN(TestSkin)
#include "test_skin.moc"
