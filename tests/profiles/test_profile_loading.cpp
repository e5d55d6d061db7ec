/*
 * GUI tests of TMainForm's profile handling. Building the form lists the Profiles folder of the
 * given program folder in cmbProfile. Choosing an entry loads that profile into the video, audio
 * and advanced ValueListEditors, sets OutputExt and sizes each editor to its rows. init gives
 * every test a fresh temporary program folder and a Desktop message handler that stores message
 * texts in m_messages instead of showing them, so tests can count the reported errors. cleanup
 * restores the handlers and removes the folder. The cases cover the initial state, a good load,
 * row heights, odd names, and malformed and vanished profiles.
 */
#include "ProfileFiles.h"
#include "profiles/EditorDriver.h"
#include "profiles/widgets/ValueListEditor.h"
#include "ui/Desktop.h"
#include "ui/TMainForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The heights come in the order video, audio, advanced.
QList<int> heights(const TMainForm &main)
{
    return {main.vleVideo->height(), main.vleAudio->height(), main.vleAdvanced->height()};
}

// The rows the parameter editors show until a profile is loaded.
const QStringList InitialVideoRows{"Video Codec", "Video Size", "Bit Rate",
                                   "Frame Rate",  "Aspect",     "Disable Video"};
const QStringList InitialAudioRows{"Audio Codec", "Audio Bitrate", "Sample Rate",
                                   "Channels",    "Volumn",        "Disable Audio"};
const QStringList InitialAdvancedRows{"Bit Exact Algorithms", "Deinterlace"};

// Five parameters: three with Sort 1 and two with Sort 2, interleaved in [Main], and none with
// Sort 3. Within each editor the rows keep their [Main] order.
const QByteArray ThreeTwoNone("[Main]\nType=avi\nPara=5\n0=V1\n1=A1\n2=V2\n3=A2\n4=V3\n"
                              "[V1]\nSort=1\nList=0\nCaption=1\n[V2]\nSort=1\nList=0\n"
                              "[V3]\nSort=1\nList=0\n[A1]\nSort=2\nList=0\n[A2]\nSort=2\nList=0\n");
// "Broken Pick" has three captions but Index 3, so ReadProfile rejects the file. "Fine" is valid,
// so only "Broken Pick" should be named in the error.
const QByteArray Bad("[Main]\nType=mkv\nPara=2\n0=Fine\n1=Broken Pick\n[Fine]\nSort=1\nList=0\n"
                     "[Broken Pick]\nSort=2\nCaption=A,B,C,\nValue=a,b,c,\nIndex=3\n");

} // namespace

class TestProfileLoading : public QObject
{
    Q_OBJECT

private:
    // The folder is allocated on the heap so that each test gets a fresh one in init, and deleting
    // it in cleanup removes the files.
    QTemporaryDir *m_dir = nullptr;
    // Texts passed to the message handler during the current test.
    QStringList m_messages;

    QString profilePath(const QString &name) const
    {
        return m_dir->filePath(QStringLiteral("Profiles/") + name);
    }
    bool writeProfile(const QString &name, const QByteArray &text) const
    {
        return ProfileFiles::Write(profilePath(name), text);
    }
    static void choose(TMainForm &main, const QString &name)
    {
        // findText returns -1 for an unknown name, which clears the selection. Calling
        // cmbProfileChange afterwards runs the load for whatever is now selected.
        main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(name));
        main.cmbProfileChange();
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void catalogueAndInitialRows();
    void loadingFillsTheEditors();
    void heightsFollowTheRows();
    void oddNamesLoad();
    void malformedProfileKeepsThePreviousOne();
    void malformedFirstProfileKeepsTheInitialRows();
    void vanishedProfileChangesNothing();
};

void TestProfileLoading::init()
{
    // Every test starts with an empty Profiles subfolder, the folder the form lists.
    m_dir = new QTemporaryDir;
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Profiles")));
    m_messages.clear();
    // The handler gets a parent, a title and a text; only the text is kept.
    Desktop::SetMessageHandler(
        [this](QWidget *, const QString &, const QString &text) { m_messages << text; });
}

void TestProfileLoading::cleanup()
{
    // The handlers are reset before the folder goes, so later messages don't land in this test's
    // list.
    Desktop::ResetHandlers();
    delete m_dir;
}

void TestProfileLoading::catalogueAndInitialRows()
{
    // "c.txt" should not be listed, and neither should the "d.apf" folder made below.
    for (const char *name : {"a.apf", "B.APF", "c.txt", "x.y.apf", ".apf"})
        QVERIFY(writeProfile(QLatin1String(name), "[Main]\n"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Profiles/d.apf")));
    TMainForm main({}, m_dir->path());

    QStringList items;
    for (int i = 0; i < main.cmbProfile->count(); ++i)
        items << main.cmbProfile->itemText(i);
    QCOMPARE(items, (QStringList{QString(), QStringLiteral("a"), QStringLiteral("B"),
                                 QStringLiteral("x.y")}));
    // Nothing is selected at start, so no profile is loaded until the user chooses one.
    QCOMPARE(main.cmbProfile->currentIndex(), -1);

    // The output editor has three fixed rows.
    QCOMPARE(EditorDriver::Keys(main.vleOutput),
             (QStringList{QStringLiteral("New Filename"), QStringLiteral("Start Time"),
                          QStringLiteral("End Time")}));
    QCOMPARE(EditorDriver::Keys(main.vleVideo), InitialVideoRows);
    QCOMPARE(EditorDriver::Keys(main.vleAudio), InitialAudioRows);
    QCOMPARE(EditorDriver::Keys(main.vleAdvanced), InitialAdvancedRows);
    // All six initial video rows start empty.
    QCOMPARE(EditorDriver::Values(main.vleVideo), QStringList(6, QString()));
    // The initial rows can be edited.
    QVERIFY(!main.vleVideo->itemProp(0).readOnly);
    // Each row takes 18 pixels: six rows give 108 and two rows give 36.
    QCOMPARE(heights(main), (QList<int>{108, 108, 36}));
    // The width expected for the editor's first column.
    QCOMPARE(main.vleVideo->columnWidth(0), 95);
    // The panel caption begins with six blanks.
    QCOMPARE(main.panVideo->text(), QStringLiteral("      Video"));
    // OutputExt stays empty until a profile loads.
    QCOMPARE(main.OutputExt, QString());

    // Stacked from the top of the scroll box, each editor under its panel.
    main.show();
    // Positions are only settled once the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.panOutput->y(), 0);
    QCOMPARE(main.vleOutput->y(), 18);
    // Each panel is 18 pixels high and sits right under the editor above it.
    QCOMPARE(main.panVideo->y(), 18 + main.vleOutput->height());
    QCOMPARE(main.vleAdvanced->y(), main.panAdvanced->y() + 18);
}

void TestProfileLoading::loadingFillsTheEditors()
{
    QVERIFY(QFile::copy(ProfileFiles::ExamplePath(), profilePath(QStringLiteral("Example.apf"))));
    TMainForm main({}, m_dir->path());
    main.show();
    // The user's choice in the selector loads the profile.
    main.cmbProfile->setFocus();
    // Down moves the selection from -1 to the only entry, "Example". The change itself loads the
    // profile; the test does not call cmbProfileChange here.
    QTest::keyClick(main.cmbProfile, Qt::Key_Down);
    QCOMPARE(main.cmbProfile->currentText(), QStringLiteral("Example"));

    QCOMPARE(EditorDriver::Keys(main.vleVideo),
             (QStringList{QStringLiteral("Video Codec"), QStringLiteral("Video Size"),
                          QStringLiteral("Bit Rate")}));
    QCOMPARE(EditorDriver::Values(main.vleVideo),
             (QStringList{QStringLiteral("Codec A"), QStringLiteral("Original Size"),
                          QStringLiteral("800k")}));
    QCOMPARE(EditorDriver::Values(main.vleAudio), QStringList{QStringLiteral("No")});
    QCOMPARE(EditorDriver::Keys(main.vleAdvanced),
             QStringList{QStringLiteral("Bit Exact Algorithms")});
    QCOMPARE(EditorDriver::Values(main.vleAdvanced), QStringList{QStringLiteral("On")});
    // OutputExt is "." followed by the profile's Type.
    QCOMPARE(main.OutputExt, QStringLiteral(".mp4"));
    // Three video rows give 54 pixels, and one audio row and one advanced row give 18 each.
    QCOMPARE(heights(main), (QList<int>{54, 18, 18}));

    // A pick row is read-only, so its value can only come from the pick list.
    const ValueListEditor::ItemProp pick = main.vleVideo->itemProp(1);
    QVERIFY(pick.readOnly);
    QCOMPARE(pick.editStyle, ValueListEditor::EditStyle::PickList);
    // The pick list holds every caption, including "Custom Size", which has no value of its own.
    QCOMPARE(pick.pickList,
             (QStringList{QStringLiteral("Original Size"), QStringLiteral("320x240"),
                          QStringLiteral("640x480"), QStringLiteral("Custom Size")}));
    QVERIFY(!main.vleVideo->itemProp(2).readOnly);   // free
    // A fixed row is read-only with a plain editor, so no list is offered.
    QVERIFY(main.vleAdvanced->itemProp(0).readOnly); // fixed
    QCOMPARE(main.vleAdvanced->itemProp(0).editStyle, ValueListEditor::EditStyle::Plain);

    const QString path = profilePath(QStringLiteral("Example.apf"));
    // The arguments come from the file plus the editor values. "Original Size" and "No" have empty
    // values and are left out. A backslash value, as in "-exact", adds the cmd followed by a blank
    // and no argument.
    QCOMPARE(main.BuildEncoderArgs(path).value(),
             QStringLiteral(" -vcod codeca -vrate 800k -exact "));
    // Rows are looked up by key ignoring case, so "video codec" finds "Video Codec".
    main.vleVideo->setValueOf(QStringLiteral("video codec"), QStringLiteral("Codec B"));
    main.vleVideo->setValueOf(QStringLiteral("Video Size"), QStringLiteral("640x480"));
    main.vleAudio->setValueOf(QStringLiteral("Disable Audio"), QStringLiteral("Yes"));
    // The double blank after "-amute" comes from "Yes" having the backslash value: the cmd gets an
    // empty argument before the next entry.
    QCOMPARE(main.BuildEncoderArgs(path).value(),
             QStringLiteral(" -vcod codecb -vsize 640x480 -vrate 800k -amute  -exact "));

    // Loading the same profile again discards the user's choices.
    main.cmbProfileChange();
    // The values come back from the file, so the edits made above are gone.
    QCOMPARE(main.vleVideo->value(0), QStringLiteral("Codec A"));
    QCOMPARE(main.vleAudio->value(0), QStringLiteral("No"));
    // A good profile reports no message.
    QVERIFY(m_messages.isEmpty());
}

void TestProfileLoading::heightsFollowTheRows()
{
    QVERIFY(writeProfile(QStringLiteral("Three Two None.apf"), ThreeTwoNone));
    QVERIFY(writeProfile(QStringLiteral("Empty.apf"), "[Main]\n"));
    TMainForm main({}, m_dir->path());
    choose(main, QStringLiteral("Three Two None"));
    QCOMPARE(EditorDriver::Keys(main.vleVideo),
             (QStringList{QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3")}));
    QCOMPARE(EditorDriver::Keys(main.vleAudio),
             (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // No parameter has Sort 3, so the advanced editor has no rows.
    QCOMPARE(main.vleAdvanced->count(), 0);
    // Three rows give 54 and two give 36; an empty editor still keeps one row's height of 18.
    QCOMPARE(heights(main), (QList<int>{54, 36, 18}));
    QCOMPARE(main.OutputExt, QStringLiteral(".avi"));

    choose(main, QStringLiteral("Empty"));
    QCOMPARE(main.vleVideo->count() + main.vleAudio->count() + main.vleAdvanced->count(), 0);
    QCOMPARE(heights(main), (QList<int>{18, 18, 18}));
    // The empty profile has no Type, so it gets the default "mp4".
    QCOMPARE(main.OutputExt, QStringLiteral(".mp4"));
    QVERIFY(m_messages.isEmpty());
}

void TestProfileLoading::oddNamesLoad()
{
    QVERIFY(writeProfile(QStringLiteral("x.y.apf"), "[Main]\nType=mov\n"));
    // This file lists with an empty profile name.
    QVERIFY(writeProfile(QStringLiteral(".apf"), "[Main]\nType=mkv\n"));
    TMainForm main({}, m_dir->path());
    choose(main, QStringLiteral("x.y"));
    QCOMPARE(main.OutputExt, QStringLiteral(".mov"));
    // The empty name is found at index 0, which is the ".apf" profile.
    choose(main, QString());
    QCOMPARE(main.cmbProfile->currentIndex(), 0);
    QCOMPARE(main.OutputExt, QStringLiteral(".mkv"));
}

void TestProfileLoading::malformedProfileKeepsThePreviousOne()
{
    QVERIFY(QFile::copy(ProfileFiles::ExamplePath(), profilePath(QStringLiteral("Good.apf"))));
    QVERIFY(writeProfile(QStringLiteral("Bad.apf"), Bad));
    TMainForm main({}, m_dir->path());
    choose(main, QStringLiteral("Good"));
    // Row 2 of the video editor is "Bit Rate".
    main.vleVideo->setValue(2, QStringLiteral("1200k"));

    choose(main, QStringLiteral("Bad"));
    // Exactly one message is reported for the malformed file.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(
        m_messages[0].contains(QDir::toNativeSeparators(profilePath(QStringLiteral("Bad.apf")))),
        qPrintable(m_messages[0]));
    QVERIFY2(m_messages[0].contains(QStringLiteral("\"Broken Pick\"")), qPrintable(m_messages[0]));
    // Selector, editors and extension still agree on the good profile.
    QCOMPARE(main.cmbProfile->currentText(), QStringLiteral("Good"));
    // The failed load left the editors alone, so the user's "1200k" is still there.
    QCOMPARE(EditorDriver::Values(main.vleVideo),
             (QStringList{QStringLiteral("Codec A"), QStringLiteral("Original Size"),
                          QStringLiteral("1200k")}));
    QCOMPARE(EditorDriver::Keys(main.vleAudio), QStringList{QStringLiteral("Disable Audio")});
    QCOMPARE(main.OutputExt, QStringLiteral(".mp4"));
    // The heights still match the good profile's rows.
    QCOMPARE(heights(main), (QList<int>{54, 18, 18}));

    // Assembling from the broken file is an error the Start action can act on.
    const Result<QString> args = main.BuildEncoderArgs(profilePath(QStringLiteral("Bad.apf")));
    // Here the error comes back in the Result instead of through the message handler.
    QVERIFY(!args.ok());
    QVERIFY(args.error().contains(QStringLiteral("\"Broken Pick\"")));
}

void TestProfileLoading::malformedFirstProfileKeepsTheInitialRows()
{
    QVERIFY(writeProfile(QStringLiteral("Bad.apf"), Bad));
    TMainForm main({}, m_dir->path());
    choose(main, QStringLiteral("Bad"));
    QCOMPARE(m_messages.size(), 1);
    // The selector returns to no selection, the state it had before the attempt.
    QCOMPARE(main.cmbProfile->currentIndex(), -1);
    QCOMPARE(EditorDriver::Keys(main.vleVideo), InitialVideoRows);
    // No profile ever loaded, so OutputExt stays empty.
    QCOMPARE(main.OutputExt, QString());
}

void TestProfileLoading::vanishedProfileChangesNothing()
{
    QVERIFY(writeProfile(QStringLiteral("Three Two None.apf"), ThreeTwoNone));
    QVERIFY(writeProfile(QStringLiteral("Gone.apf"), "[Main]\nType=wmv\n"));
    TMainForm main({}, m_dir->path());
    choose(main, QStringLiteral("Three Two None"));
    // The file is removed after the form was built, so "Gone" is still in the selector.
    QVERIFY(QFile::remove(profilePath(QStringLiteral("Gone.apf"))));
    choose(main, QStringLiteral("Gone"));
    // The previous profile's rows stay and no message is reported: unlike a malformed file, a
    // missing one is passed over silently.
    QCOMPARE(EditorDriver::Keys(main.vleAudio),
             (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    QCOMPARE(main.OutputExt, QStringLiteral(".avi"));
    QVERIFY(m_messages.isEmpty());
}

// QTEST_MAIN creates a full application object, which the widgets need.
QTEST_MAIN(TestProfileLoading)
#include "test_profile_loading.moc"
