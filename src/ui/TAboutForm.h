#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class PicturePanel;
struct ProgramInfo;

// The about dialog: the product information over a background picture.
// Created once at start-up with its texts filled, then only shown and
// hidden. The main window takes no input while it is shown, yet showing it
// runs no loop of its own.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    // owner: the window the dialog blocks and is centred on. versionText:
    // the program's version as the preferences give it.
    TAboutForm(QWidget *owner, const ProgramInfo &info, const QString &versionText);

    void btnOKClick();
    // Opens exactly the text the clicked link shows.
    void labWebsiteClick();

    PicturePanel *imgBackground = nullptr;
    QLabel *labProgramName = nullptr;
    QLabel *labVersion = nullptr;
    QLabel *labCopyright = nullptr;
    QLabel *labRightsReserved = nullptr;
    QLabel *labVisitWebsite = nullptr;
    QLabel *labWebsite = nullptr;
    QLabel *labMoreProducts = nullptr;
    QLabel *labMore = nullptr;
    // The maker's other products, in the order of the product information.
    QList<QLabel *> labProducts;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape closes the dialog as its close box does.
    void reject() override;

private:
    void FormCreate(const ProgramInfo &info, const QString &versionText);
    void FormShow();
    // link: a label the skin colours as a link.
    QLabel *MakeLabel(const char *name, const QString &text, const QPoint &position,
                      bool link = false);
    QLabel *MakeLink(const char *name, const QString &text, const QString &target,
                     const QPoint &position);
};
