#include "shell/TAboutDialogForm.h"

#include "ui_TAboutDialogForm.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

TAboutDialogForm *AboutDialogForm = nullptr;

namespace {

// The program's picture: the product name on a plain band.
QPixmap ProgramPicture()
{
    QPixmap picture(146, 41);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(40, 70, 110));
    QFont font("Arial", 16, QFont::Bold);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, "Quillet");
    return picture;
}

} // namespace

TAboutDialogForm::TAboutDialogForm(QWidget *parent) : QDialog(parent), ui(new Ui::TAboutDialogForm)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(302, 183);
    ui->ProgramIcon->setPixmap(ProgramPicture());
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TAboutDialogForm::CancelToolButtonClick);
    // Key preview: Esc closes the box from any of its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

TAboutDialogForm::~TAboutDialogForm()
{
    delete ui;
}

void TAboutDialogForm::FormKeyPress(int key)
{
    if (key == 27)
        close();
}

void TAboutDialogForm::CancelToolButtonClick()
{
    close();
}

void TAboutDialogForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return;
    }
    // Nothing else in the box reacts: Enter does not close it.
    event->accept();
}

bool TAboutDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
