#include "platform/FormKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(FormKeysTest, EnterAndEscapeBecomeTheirCharacters)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const Row rows[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},    // main keyboard Enter: carriage return
        {Qt::Key_Enter, Qt::KeypadModifier, 13}, // keypad Enter acts the same as Return
        {Qt::Key_Escape, Qt::NoModifier, 27},    // Escape: ASCII ESC
        {Qt::Key_Space, Qt::NoModifier, 0},      // any other key goes on to the dialog
        {Qt::Key_Tab, Qt::NoModifier, 0},        // focus moves stay the dialog's own
    };
    for (const Row &row : rows) {
        const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(Platform::FormKeyOf(event), row.expected) << row.key;
    }
}

} // namespace
