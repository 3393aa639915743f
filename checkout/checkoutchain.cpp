#include "checkoutchain.h"

#include "frmnarocnik.h"
#include "frmprijava.h"
#include "frmvrstafotografij.h"

namespace {
std::function<StepResult(CheckoutContext&)>& SummaryStep()
{
    static std::function<StepResult(CheckoutContext&)> step;
    return step;
}

// Each step runs modally and stays loaded, hidden, while the steps after it
// run; Back from the next step shows it again as it was left. A step left
// by Back, or by the end of the chain, is unloaded (it goes out of scope).

StepResult RunCustomerStep(CheckoutContext& ctx)
{
    frmNarocnik customer(ctx, ctx.owner);
    for (;;) {
        const StepResult r = customer.RunStep();
        if (r != StepResult::Next)
            return r;
        // The customer-data window stays loaded until the upload has ended.
        const StepResult summary = SummaryStep() ? SummaryStep()(ctx) : ShowSummaryStep(ctx);
        if (summary != StepResult::Back)
            return StepResult::Closed;
    }
}

StepResult RunPaperStep(CheckoutContext& ctx)
{
    frmVrstaFotografij paper(ctx.owner);
    for (;;) {
        const StepResult r = paper.RunStep();
        if (r != StepResult::Next)
            return r;
        if (RunCustomerStep(ctx) != StepResult::Back)
            return StepResult::Closed;
    }
}
} // namespace

void SetSummaryStep(std::function<StepResult(CheckoutContext&)> step) { SummaryStep() = std::move(step); }

void RunCheckout(CheckoutContext& ctx)
{
    frmPrijava login(ctx.owner);
    login.Zagon = false;
    for (;;) {
        if (login.RunStep() != StepResult::Next)
            return;
        if (RunPaperStep(ctx) != StepResult::Back)
            return;
    }
}

void ShowStartUpLogin(std::function<void()> openMain)
{
    auto* login = new frmPrijava;
    login->Zagon = true;
    login->openMain = std::move(openMain);
    login->show();
}
