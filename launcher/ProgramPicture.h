#pragma once

#include <QPixmap>

// The program's picture, drawn here: the window icon and the About box's.
QPixmap ProgramPicture();
