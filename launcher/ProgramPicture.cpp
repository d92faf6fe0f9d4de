/*
 * Paints a 32-pixel square picture: a blue fill with a bold white "Q" centred in 22-pixel Arial.
 */
#include "ProgramPicture.h"

#include <QFont>
#include <QPainter>

QPixmap ProgramPicture()
{
    QPixmap picture(32, 32);
    picture.fill(QColor(40, 70, 110));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font("Arial");
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, "Q");
    return picture;
}
