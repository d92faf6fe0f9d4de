#pragma once

#include <QDialog>

namespace Ui {
class TSaveAsForm;
}

class TSaveAsForm : public QDialog {
public:
    explicit TSaveAsForm(QWidget *parent = nullptr);
    ~TSaveAsForm() override;

    Ui::TSaveAsForm *ui;
};

extern TSaveAsForm *SaveAsForm;
