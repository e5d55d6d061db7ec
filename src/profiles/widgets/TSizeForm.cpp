#include "TSizeForm.h"

#include "ValueListEditor.h"
#include "profiles/CustomSize.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int ClientWidth = 336;
constexpr int ClientHeight = 106;

} // namespace

TSizeForm::TSizeForm(QWidget *mainForm) : QDialog(mainForm), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("SizeForm"));
    setWindowTitle(QStringLiteral("Video Size of output files"));
    setFixedSize(ClientWidth, ClientHeight);
    // Blocks the main window while shown; show() still returns at once.
    setWindowModality(Qt::WindowModal);
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);

    auto *widthLabel = new QLabel(QStringLiteral("Width:"), this);
    widthLabel->setGeometry(16, 24, 44, 21);
    edtWidth = new QLineEdit(this);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtWidth->setGeometry(62, 24, 81, 21);
    widthLabel->setBuddy(edtWidth);
    auto *heightLabel = new QLabel(QStringLiteral("Height:"), this);
    heightLabel->setGeometry(166, 24, 50, 21);
    edtHeight = new QLineEdit(this);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    edtHeight->setGeometry(219, 24, 97, 21);
    heightLabel->setBuddy(edtHeight);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(150, 66, 80, 26);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(236, 66, 80, 26);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TSizeForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSizeForm::btnCancelClick);
}

void TSizeForm::Attach(ValueListEditor *videoEditor, MessageFunction showMessage,
                       PlaceFunction place)
{
    m_video = videoEditor;
    m_showMessage = std::move(showMessage);
    m_place = std::move(place);
}

void TSizeForm::ShowForm()
{
    show();
    raise();
    activateWindow();
    // Chosen from a drop-down list, the dialog shows while the list is still
    // closing, and the window system may then hand the focus back to the
    // main window: the user's typing belongs in the dialog.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            activateWindow();
    });
}

void TSizeForm::btnOKClick()
{
    const CustomSize::SizeCheck check = CustomSize::Check(edtWidth->text(), edtHeight->text());
    switch (check.invalid) {
    case CustomSize::SizeCheck::Field::Width:
        Refuse(edtWidth, QStringLiteral("Please specify a proper width for output videos."),
               QStringLiteral("Incorrect Width"));
        return;
    case CustomSize::SizeCheck::Field::Height:
        Refuse(edtHeight, QStringLiteral("Please specify a proper height for output videos."),
               QStringLiteral("Incorrect Height"));
        return;
    case CustomSize::SizeCheck::Field::None:
        break;
    }
    if (m_video) {
        const int row = m_video->findRow(CustomSize::VideoSizeKey);
        m_video->setValue(row, check.sizeText);
    }
    close();
}

void TSizeForm::Refuse(QLineEdit *edit, const QString &text, const QString &caption)
{
    if (m_showMessage)
        m_showMessage(this, text, caption);
    // The box has closed; the typing that mends the number goes here.
    activateWindow();
    edit->setFocus();
    edit->selectAll();
}

void TSizeForm::btnCancelClick()
{
    close();
}

void TSizeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_place)
        m_place(this, m_mainForm);
    edtWidth->setFocus();
}

void TSizeForm::closeEvent(QCloseEvent *event)
{
    if (m_video) {
        const int row = m_video->findRow(CustomSize::VideoSizeKey);
        m_video->setValue(row, CustomSize::ValueAfterClose(m_video->value(row)));
    }
    // Closing only hides the dialog; the main window takes input again as
    // soon as it is hidden.
    event->accept();
}

void TSizeForm::reject()
{
    close();
}
