/*
 * Keeps the single WindowHooks instance that every caller sets and reads, built on first use.
 */
#include "windowhooks.h"

WindowHooks& Hooks()
{
    static WindowHooks hooks;
    return hooks;
}
