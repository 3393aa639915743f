#pragma once
// Small shared text and window helpers: delimited texts, path parts, hot-zone
// hit tests, moving caption-less windows, editing a grid cell in place,
// filtering typed keys, opening documents and web addresses, keeping a window
// on top and waiting. None keeps state.

#include <QString>
#include <cstdint>

class QAbstractItemView;
class QLineEdit;
class QWidget;

// Key codes that EditKeyDown knows (Windows virtual-key numbers).
inline constexpr int16_t KeyCodeEnter = 13;
inline constexpr int16_t KeyCodeEscape = 27;
inline constexpr int16_t KeyCodeUp = 38;
inline constexpr int16_t KeyCodeDown = 40;
inline constexpr int16_t KeyAsciiBackspace = 8;

// lo <= value <= hi, both ends included.
bool InRange(float value, int16_t lo, int16_t hi);

// Piece n (1 = first) of a text split on `delimiter`, matched without regard
// to case. Empty when the text is empty, n is below 1 or past the last piece,
// or the delimiter does not occur at or after the text's second character.
// Each search after a match starts one character after the match's start,
// so with a longer delimiter every piece after the first begins with the
// delimiter's remaining characters (split on CR LF: pieces 2.. begin with LF).
QString GetField(const QString& text, const QString& delimiter, int16_t n);

// Occurrences of `find` in `text`, overlapping ones included; `compare` 0
// matches exactly, any other value without regard to case.
int16_t CountOccurrences(const QString& text, const QString& find, int32_t compare);

// Removes blanks (spaces) at both ends; tabs and line breaks are text.
QString TrimBlanks(const QString& text);

// Text after the last "\" or "/"; the whole text without one.
QString FileNamePart(const QString& path);
// The path up to and including its last "\" or "/"; empty without one.
QString FolderPart(const QString& path);

// Escape hides the editor and gives the grid the focus; Enter, Up and Down
// give the grid the focus; other keys do nothing.
void EditKeyDown(QWidget* target, QWidget* editBox, int16_t KeyCode, int16_t Shift);

// Property of the cell editor that holds the row it edits.
inline constexpr char CellEditorRowProperty[] = "Tag";

// Lays the editor over the grid's current cell (1 pixel inside it) with the
// cell's font, remembers the row in CellEditorRowProperty and shows it.
// A printable KeyAscii (below 0 or above 32) starts the text with that
// character; otherwise the cell's text is shown entirely selected.
void ShowCellEditor(QAbstractItemView* grid, QLineEdit* editBox, int16_t KeyAscii);

// KeyAscii when its character occurs in `allowed` (letters in either case),
// or when it is Backspace (8) and `allowBackspace`; otherwise 0.
int16_t FilterKey(int16_t KeyAscii, const QString& allowed, bool allowBackspace);

// Starts moving the window of `target` with the mouse, from a press on a
// drag strip, until the left button is released.
void DragWindow(QWidget* target);

// Opens an http or https address in the browser, or an existing local
// document (absolute, or relative to AppPath) with its viewer. Anything else
// (other schemes, missing files, programs and scripts) is refused silently.
// Returns whether the target was opened.
bool ShellOpen(QWidget* owner, const QString& target);

// ShellOpen, and when the target cannot be opened, a message that says so
// (text 1236 and the target). Returns whether it was opened.
bool OpenOrSay(QWidget* owner, const QString& target);
void SayNotOpened(const QString& target);

// Puts the window above all others or back among them, neither moved nor
// sized. Returns 1 when it became top-most, otherwise 0.
int32_t SetTopMost(QWidget* window, bool onTop);

// Waits ms milliseconds of the program's clock without running window
// events; returns at once when the clock plus ms is not above 0.
void Delay(int16_t ms);
