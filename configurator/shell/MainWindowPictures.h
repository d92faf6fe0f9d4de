#pragma once

#include <QIcon>
#include <QStyle>

class QSize;

// A standard picture of the style drawn at the size given, whatever sizes
// the style has of it, so that all pictures of a row are equally large; a
// margin keeps it that far inside the picture's edges.
QIcon StandardPicture(QStyle *style, QStyle::StandardPixmap which, const QSize &size, int margin = 0);

// The New file picture: a blank sheet with a turned-down corner and a
// green plus. The style's own blank sheet is drawn in light grey lines that
// look like a disabled button's.
QIcon NewFilePicture(const QSize &size);
