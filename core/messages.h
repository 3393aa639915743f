#pragma once
// Message boxes whose text comes from the resource library by id.

#include "seams.h"

#include <cstdint>

enum class NlMode { AsLoaded, AnyCase, LowerCaseOnly };

// Replaces the "&nl" marker in a text with a carriage return.
QString ReplaceNl(QString text, NlMode mode);

// Shows text `id` with title text 1001.
MsgResult ShowResMessage(int32_t id, MsgIcon icon, NlMode nl = NlMode::AnyCase,
                         MsgButtons buttons = MsgButtons::Ok);

// Text `id` with every "&Name" (any case) replaced by `name` and "&nl" by a
// carriage return.
QString NamedResText(int32_t id, const QString& name);
// Shows NamedResText(id, name) with title text 1001.
MsgResult ShowNamedResMessage(int32_t id, const QString& name, MsgIcon icon);

// Shows text `id` with title text 1001 and ends the program.
[[noreturn]] void FatalResMessage(int32_t id);

// Tells the customer that `path` could not be written, that the disk may be
// full and that the earlier file was kept (text 1400, warning icon).
void ShowWriteFailure(const QString& path);
// The text of that message.
QString WriteFailureText(const QString& path);
