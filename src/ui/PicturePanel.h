#pragma once

#include <QString>
#include <QWidget>

// A region of the window whose look is one picture stretched over it: a
// background, a bar or a decoration. Its children are drawn over it.
class PicturePanel : public QWidget
{
    Q_OBJECT

public:
    PicturePanel(const QString &picture, QWidget *parent = nullptr);

    const QString &PictureName() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_picture;
};
