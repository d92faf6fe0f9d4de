#pragma once

// Relative luminance and contrast ratio as the WCAG define them: 4.5:1 is
// their least contrast for text, 3:1 for large text and interface parts.
#include <QColor>

#include <algorithm>
#include <cmath>

inline double Luminance(const QColor &colour)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

inline double Contrast(const QColor &a, const QColor &b)
{
    const double light = std::max(Luminance(a), Luminance(b));
    const double dark = std::min(Luminance(a), Luminance(b));
    return (light + 0.05) / (dark + 0.05);
}
