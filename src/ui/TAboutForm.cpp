#include "TAboutForm.h"

#include "Desktop.h"
#include "DialogPlacement.h"
#include "PicturePanel.h"
#include "app/ProgramInfo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int ClientWidth = 476;
constexpr int ClientHeight = 330;
// Where the program name ends on the right.
constexpr int ProgramNameRight = 460;
// The address a link opens.
constexpr const char *LinkTarget = "linkTarget";

} // namespace

TAboutForm::TAboutForm(QWidget *owner, const ProgramInfo &info, const QString &versionText)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(ClientWidth, ClientHeight);
    // A fixed dialog border: no resizing, no maximizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Blocks the main window while shown; show() still returns at once.
    setWindowModality(Qt::WindowModal);
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);
    FormCreate(info, versionText);
}

QLabel *TAboutForm::MakeLabel(const char *name, const QString &text, const QPoint &position,
                              bool link)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    // The skin colours links by this property. Sizing the label polishes it,
    // which applies the skin: a property set after that would be ignored.
    if (link)
        label->setProperty("link", true);
    label->move(position);
    label->adjustSize();
    return label;
}

QLabel *TAboutForm::MakeLink(const char *name, const QString &text, const QString &target,
                             const QPoint &position)
{
    QLabel *label = MakeLabel(name, text, position, true);
    // The underline belongs to the font.
    QFont linkFont = label->font();
    linkFont.setUnderline(true);
    label->setFont(linkFont);
    label->adjustSize();
    label->setCursor(Qt::PointingHandCursor);
    label->setProperty(LinkTarget, target);
    label->setToolTip(target);
    label->installEventFilter(this);
    return label;
}

void TAboutForm::FormCreate(const ProgramInfo &info, const QString &versionText)
{
    imgBackground = new PicturePanel(QStringLiteral("about_background"), this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    imgBackground->setGeometry(0, 0, ClientWidth, ClientHeight);

    labProgramName = MakeLabel("labProgramName", info.programName, QPoint());
    QFont nameFont(QStringLiteral("Verdana"));
    nameFont.setPixelSize(17);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    labProgramName->setFont(nameFont);
    labProgramName->adjustSize();
    labProgramName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labProgramName->move(ProgramNameRight - labProgramName->width(), 21);

    labVersion = MakeLabel("labVersion", info.VersionLine(versionText), {400, 48});
    labCopyright = MakeLabel("labCopyright", info.RightsNotice(), {40, 134});
    labRightsReserved =
        MakeLabel("labRightsReserved", QStringLiteral("All rights reserved."), {40, 150});
    labVisitWebsite = MakeLabel("labVisitWebsite", QStringLiteral("Visit our website"), {40, 166});
    labWebsite = MakeLink("labWebsite", info.webSite, info.webSite, {120, 166});
    // "Visit our website" reaches almost to x 120 in the substituted font;
    // a small indent keeps the two texts apart.
    labWebsite->setIndent(4);
    labWebsite->adjustSize();

    labMoreProducts =
        MakeLabel("labMoreProducts", QStringLiteral("More video converting softwares"), {40, 204});
    labMore = MakeLink("labMore", QStringLiteral("(More)"), info.webSite,
                       {labMoreProducts->geometry().right() + 8, 204});
    int top = 222;
    for (const ProgramInfo::Product &product : info.otherProducts) {
        labProducts.append(MakeLink("labProduct", product.name, product.address, {52, top}));
        top += 16;
    }

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(376, 284, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TAboutForm::btnOKClick);
}

void TAboutForm::btnOKClick()
{
    close();
}

void TAboutForm::labWebsiteClick()
{
    Desktop::ShellOpen(this, labWebsite->text());
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        label->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        if (label == labWebsite)
            labWebsiteClick();
        else
            Desktop::ShellOpen(this, label->property(LinkTarget).toString());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TAboutForm::FormShow()
{
    DialogPlacement::CentreOnOwner(this, parentWidget());
}

void TAboutForm::closeEvent(QCloseEvent *event)
{
    // Closing only hides the dialog; the main window takes input again as
    // soon as it is hidden.
    event->accept();
}

void TAboutForm::reject()
{
    close();
}
