#pragma once

#include <QFont>
#include <QWidget>

namespace Platform {

// A form's font: Arial, 11 pixels high whatever the screen's resolution.
inline void SetFormFont(QWidget &form)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    form.setFont(font);
}

} // namespace Platform
