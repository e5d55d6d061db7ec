#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class ValueListEditor;

// The custom video size dialog, reached by choosing "Custom Size" for the
// main window's "Video Size". Created once and only hidden when closed, so
// the edits keep what was typed; the main window takes no input while it is
// shown.
class TSizeForm : public QDialog
{
    Q_OBJECT

public:
    // A message box with the information icon and an OK button.
    using MessageFunction =
        std::function<void(QWidget *owner, const QString &text, const QString &caption)>;

    // Places the dialog, about to show, over the window it belongs to.
    using PlaceFunction = std::function<void(QWidget *dialog, const QWidget *owner)>;

    explicit TSizeForm(QWidget *mainForm);

    // The video editor whose "Video Size" row the dialog sets, how it tells
    // the user of a number it cannot take, and where it shows.
    void Attach(ValueListEditor *videoEditor, MessageFunction showMessage,
                PlaceFunction place = {});

    // Shows the dialog, or brings it forward when it is already shown.
    void ShowForm();
    // Sets the size typed, or names the first edit that holds no number and
    // stays open with the focus in it.
    void btnOKClick();
    void btnCancelClick();

    QLineEdit *edtWidth = nullptr;
    QLineEdit *edtHeight = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // However the dialog closes, a "Custom Size" that no size replaced
    // becomes "Original Size".
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the dialog as its close box does.
    void reject() override;

private:
    void Refuse(QLineEdit *edit, const QString &text, const QString &caption);

    QWidget *m_mainForm;
    ValueListEditor *m_video = nullptr;
    MessageFunction m_showMessage;
    PlaceFunction m_place;
};
