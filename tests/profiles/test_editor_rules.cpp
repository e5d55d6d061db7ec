/*
 * Table tests for the value-list editor's pure rules, run with no widgets since each rule is a
 * free function. They cover when a Video Size choice opens the custom size dialog, and how a typed
 * width and height are checked and joined. They also cover what the size row shows once the dialog
 * closes, and the heights and captions of the collapse toggle.
 */
#include "profiles/CustomSize.h"
#include "profiles/EditorHeights.h"

#include <QtTest>

class TestEditorRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeDialogOpens_data();
    void sizeDialogOpens();
    void sizeCheck_data();
    void sizeCheck();
    void valueAfterClose_data();
    void valueAfterClose();
    void collapse_data();
    void collapse();
    void loadedHeight();
};

void TestEditorRules::sizeDialogOpens_data()
{
    QTest::addColumn<QString>("currentKey");
    QTest::addColumn<QString>("videoSize");
    QTest::addColumn<bool>("opens");
    // Only the exact key "Video Size" with the exact caption "Custom Size" opens the dialog; both
    // comparisons are case-sensitive and nothing is trimmed.
    QTest::newRow("custom size chosen") << "Video Size"
                                        << "Custom Size" << true;
    QTest::newRow("another caption") << "Video Size"
                                     << "640x480" << false;
    QTest::newRow("current row's key in other case") << "video size"
                                                     << "Custom Size" << false;
    QTest::newRow("another row is current") << "Video Codec"
                                            << "Custom Size" << false;
    QTest::newRow("caption in other case") << "Video Size"
                                           << "custom size" << false;
    QTest::newRow("caption with a blank") << "Video Size"
                                          << "Custom Size " << false;
}

void TestEditorRules::sizeDialogOpens()
{
    QFETCH(QString, currentKey);
    QFETCH(QString, videoSize);
    QFETCH(bool, opens);
    QCOMPARE(CustomSize::OpensDialog(currentKey, videoSize), opens);
}

void TestEditorRules::sizeCheck_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // When both fields fail, only the width is named as invalid.
    QTest::addColumn<int>("invalid"); // 0 none, 1 width, 2 height
    QTest::addColumn<QString>("sizeText");
    // A valid pair joins as width, "x", height, with the texts kept as typed; a failing pair gives
    // empty text.
    QTest::newRow("plain") << "640"
                           << "480" << 0 << "640x480";
    QTest::newRow("both wrong: the width is named") << "abc"
                                                    << "def" << 1 << "";
    QTest::newRow("empty width") << ""
                                 << "480" << 1 << "";
    // A leading blank is accepted and kept in the joined text, while a trailing blank makes the
    // width invalid.
    QTest::newRow("blank before the width, kept") << " 640"
                                                  << "480" << 0 << " 640x480";
    QTest::newRow("blank after the width") << "640 "
                                           << "480" << 1 << "";
    QTest::newRow("empty height") << "640"
                                  << "" << 2 << "";
    QTest::newRow("height with letters") << "640"
                                         << "48o" << 2 << "";
    // Signs are accepted and zero or negative values pass, since no range is checked.
    QTest::newRow("signs, zero: no range") << "+480"
                                           << "-0" << 0 << "+480x-0";
    // 2147483648 is one past int's maximum, so the width fails.
    QTest::newRow("beyond 32 bits") << "2147483648"
                                    << "270" << 1 << "";
}

void TestEditorRules::sizeCheck()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, invalid);
    QFETCH(QString, sizeText);
    const CustomSize::SizeCheck check = CustomSize::Check(width, height);
    QCOMPARE(int(check.invalid), invalid);
    QCOMPARE(check.sizeText, sizeText);
}

void TestEditorRules::valueAfterClose_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("after");
    // Only the untouched caption "Custom Size", meaning no size was given, falls back to "Original
    // Size"; anything else stays, even the same words in other case.
    QTest::newRow("no size given") << "Custom Size"
                                   << "Original Size";
    QTest::newRow("size given") << "480x270"
                                << "480x270";
    QTest::newRow("other case stays") << "custom size"
                                      << "custom size";
}

void TestEditorRules::valueAfterClose()
{
    QFETCH(QString, shown);
    QFETCH(QString, after);
    QCOMPARE(CustomSize::ValueAfterClose(shown), after);
}

void TestEditorRules::collapse_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("newCaption");
    // "-" collapses the list to 1 pixel and shows "+"; "+" expands it and shows "-". Expanded
    // heights fit 18 per row plus 1: 6 rows give 109, 4 give 73 and 1 gives 19.
    QTest::newRow("collapse") << "-" << 6 << 1 << "+";
    QTest::newRow("expand six rows") << "+" << 6 << 109 << "-";
    QTest::newRow("expand four rows") << "+" << 4 << 73 << "-";
    QTest::newRow("expand the one empty row") << "+" << 1 << 19 << "-";
    // Any caption other than "+", here an empty one, collapses.
    QTest::newRow("any other caption collapses") << "" << 2 << 1 << "+";
}

void TestEditorRules::collapse()
{
    QFETCH(QString, caption);
    QFETCH(int, rows);
    QFETCH(int, height);
    QFETCH(QString, newCaption);
    const EditorHeights::Toggle toggle = EditorHeights::Toggled(caption, rows);
    QCOMPARE(toggle.height, height);
    QCOMPARE(toggle.caption, newCaption);
}

void TestEditorRules::loadedHeight()
{
    // Loaded heights fit 18 per row with no extra pixel, and an empty list still gets one row: 4
    // rows give 72 and 0 give 18.
    QCOMPARE(EditorHeights::Loaded(4), 72);
    QCOMPARE(EditorHeights::Loaded(0), 18);
}

QTEST_GUILESS_MAIN(TestEditorRules)
#include "test_editor_rules.moc"
