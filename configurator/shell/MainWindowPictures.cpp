/*
 * Builds the pictures for the main window's buttons. One scales a style's standard icon into a
 * transparent square with a margin, and the other paints a sheet with a folded corner and a green
 * plus.
 */
#include "shell/MainWindowPictures.h"

#include <QMargins>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QSize>

QIcon StandardPicture(QStyle *style, QStyle::StandardPixmap which, const QSize &size, int margin)
{
    const QIcon source = style->standardIcon(which);
    // A 64 × 64 pixmap is asked for as a large source to scale down; a null result means the icon
    // has no pixmap at all, so it is handed back unchanged.
    QPixmap largest = source.pixmap(QSize(64, 64));
    if (largest.isNull())
        return source;
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    // The margin comes off every side: a 24 × 24 size with margin 2 scales the icon to fit 20 ×
    // 20, keeping its proportions.
    const QPixmap scaled = largest.scaled(size.shrunkBy(QMargins(margin, margin, margin, margin)), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
    QPainter painter(&picture);
    // Integer halving centres the scaled picture; an odd leftover pixel falls on the right or
    // bottom.
    painter.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    painter.end();
    return QIcon(picture);
}

QIcon NewFilePicture(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = size.width() * 0.62;
    const qreal height = size.height() * 0.78;
    // The sheet is shifted 2 pixels left of centre; at 32 × 32 it measures about 19.8 × 25.0
    // pixels.
    const QRectF sheet((size.width() - width) / 2 - 2, (size.height() - height) / 2, width, height);
    const qreal corner = width * 0.32;
    QPolygonF outline;
    outline << sheet.topLeft() << QPointF(sheet.right() - corner, sheet.top())
            << QPointF(sheet.right(), sheet.top() + corner) << sheet.bottomRight() << sheet.bottomLeft();
    painter.setPen(QPen(QColor(64, 64, 64), 1.6));
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline);
    QPolygonF fold;
    fold << QPointF(sheet.right() - corner, sheet.top()) << QPointF(sheet.right() - corner, sheet.top() + corner)
         << QPointF(sheet.right(), sheet.top() + corner);
    painter.setBrush(QColor(210, 210, 210));
    painter.drawPolygon(fold);
    // The plus in a green disc at the sheet's lower right corner.
    const qreal radius = size.width() * 0.2;
    // The disc is centred on the sheet's right edge, so its right half reaches past the sheet.
    const QPointF centre(sheet.right(), sheet.bottom() - radius);
    painter.setPen(QPen(QColor(30, 110, 30), 1.2));
    painter.setBrush(QColor(60, 160, 60));
    painter.drawEllipse(centre, radius, radius);
    // Flat caps stop each arm exactly at ±arm, so the plus stays inside the disc.
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::FlatCap));
    const qreal arm = radius * 0.6;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    painter.end();
    return QIcon(picture);
}
