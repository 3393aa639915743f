#pragma once
// How the checkout chain runs its steps (RunCheckout, ShowStartUpLogin in
// checkoutsteps.h), and a seam for the summary step so the chain can be
// driven without the upload.

#include "checkoutsteps.h"

#include <functional>

// Replaces the summary step; an empty function restores ShowSummaryStep.
void SetSummaryStep(std::function<StepResult(CheckoutContext&)> step);
