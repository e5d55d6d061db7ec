#pragma once

#include <QDialog>

// The custom video size dialog, reached from the "Video Size" parameter.
class TSizeForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSizeForm(QWidget *mainForm);
};
