#pragma once
// A command that changes the order across window events: an order batch,
// one line's event point, a re-pricing, a save or an opening. While one
// runs, the commands of every window that could change the order (the main
// window's own, the price list's refresh) are held back, so nothing runs
// nested inside it. Scopes nest; the work ends with the outermost.

class OrderWork {
public:
    OrderWork();
    ~OrderWork();
    OrderWork(const OrderWork&) = delete;
    OrderWork& operator=(const OrderWork&) = delete;

    static bool Running();
};
