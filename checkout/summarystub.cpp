#include "checkoutsteps.h"

// Stand-in until the summary window is merged: the chain ends here.
StepResult ShowSummaryStep(CheckoutContext&) { return StepResult::Closed; }
