/*
 * Translates Qt keys, modifiers, mouse buttons and drop actions into the numeric codes and bit
 * sums the program's event handlers take, and turns an effect sum back into one Qt drop action.
 * Each function stands alone, keeps no state and needs no order of calls.
 */
#include "inputcodes.h"

int16_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        // Keypad digits map to 96-105, so keypad 7 gives 96 + 7 = 103.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return int16_t(96 + (qtKey - Qt::Key_0));
        // Keypad operators get their own codes; without the keypad flag the same Qt keys fall
        // through to the main-keyboard table below, so Plus gives 107 on the keypad but 187
        // elsewhere.
        switch (qtKey) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break; // navigation keys of the keypad keep their own codes
        }
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return int16_t(qtKey); // the same codes as upper-case ASCII
    // F1 to F24 run upward from 112, so F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return int16_t(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // Any key not listed here, including keypad navigation keys without a main-keyboard match,
    // yields 0.
    default: return 0;
    }
}

int16_t KeyAsciiOf(const QKeyEvent& event)
{
    const QString text = event.text();
    // A single UTF-16 unit is taken as the code, so typing 'a' gives 97 and Shift+'a' gives 65.
    if (text.size() == 1)
        return int16_t(text.at(0).unicode());
    if (!text.isEmpty())
        return 0; // more than one UTF-16 unit: no single character code
    // Only these four keys get a fallback code; any other key with empty text yields 0.
    switch (event.key()) { // platforms that leave the text of control keys empty
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    default: return 0;
    }
}

int16_t ShiftValue(Qt::KeyboardModifiers modifiers)
{
    // Each modifier adds its own bit, so Shift with Alt gives 1 + 4 = 5.
    int16_t v = 0;
    if (modifiers & Qt::ShiftModifier) v |= 1;
    if (modifiers & Qt::ControlModifier) v |= 2;
    if (modifiers & Qt::AltModifier) v |= 4;
    return v;
}

int16_t ButtonValue(Qt::MouseButtons buttons)
{
    // Buttons add up the same way, so left and middle held together give 1 + 4 = 5.
    int16_t v = 0;
    if (buttons & Qt::LeftButton) v |= 1;
    if (buttons & Qt::RightButton) v |= 2;
    if (buttons & Qt::MiddleButton) v |= 4;
    return v;
}

int32_t DropEffectValue(Qt::DropActions actions)
{
    // Copy with move gives 1 + 2 = 3; other Qt actions add nothing.
    int32_t v = 0;
    if (actions & Qt::CopyAction) v |= 1;
    if (actions & Qt::MoveAction) v |= 2;
    if (actions & Qt::LinkAction) v |= 4;
    return v;
}

Qt::DropAction DropActionOf(int32_t effect)
{
    // Bits are tested copy first, so effect 3 yields CopyAction and 6 yields MoveAction; 0 or only
    // higher bits give IgnoreAction.
    if (effect & 1) return Qt::CopyAction;
    if (effect & 2) return Qt::MoveAction;
    if (effect & 4) return Qt::LinkAction;
    return Qt::IgnoreAction;
}
