#pragma once
// Keyboard and mouse values in the form the program's event handlers take:
// virtual key codes (A = 65, Delete = 46, Page Down = 34), character codes,
// the Shift sum (1 Shift, 2 Ctrl, 4 Alt), the button sum (1 left, 2 right,
// 4 middle) and the drop effect sum (1 copy, 2 move, 4 link).

#include <QKeyEvent>
#include <cstdint>

// Virtual key code of a Qt key; 0 for a key without one.
int16_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Character code that a key press types; 0 when it types none.
int16_t KeyAsciiOf(const QKeyEvent& event);
int16_t ShiftValue(Qt::KeyboardModifiers modifiers);
int16_t ButtonValue(Qt::MouseButtons buttons);
int32_t DropEffectValue(Qt::DropActions actions);
// The one action that an effect sum asks for (copy before move before link).
Qt::DropAction DropActionOf(int32_t effect);
