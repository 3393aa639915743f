#pragma once
// The checkout chain: login (checkout mode) → paper type → customer data
// (with the other-address dialog) → summary → upload. Each step is a window
// of its own; they share one context.

#include "uploadset.h"

#include <functional>

class QWidget;
class OrderTable;

struct CheckoutContext {
    OrderTable* table = nullptr;
    QWidget* owner = nullptr;          // the main window
    UploadSetHost* tiles = nullptr;    // rotation steps of the tiles
    CustomerData customer;             // filled by the customer-data step
};

// How a step ended.
enum class StepResult { Next, Back, Closed };

// Runs the whole chain from the login window in checkout mode.
void RunCheckout(CheckoutContext& ctx);

// The summary step, opened by the customer-data step; confirming it runs the
// upload. Returns Back when the customer goes back to the customer data.
StepResult ShowSummaryStep(CheckoutContext& ctx);

// The login window in start-up mode: a successful login calls `openMain`,
// cancel ends the program.
void ShowStartUpLogin(std::function<void()> openMain);

// The price list window, modeless and owned by `owner`.
void ShowPriceList(QWidget* owner);
