#include "orderwork.h"

namespace {
int depth = 0; // one user-interface thread
} // namespace

OrderWork::OrderWork() { ++depth; }

OrderWork::~OrderWork() { --depth; }

bool OrderWork::Running() { return depth > 0; }
