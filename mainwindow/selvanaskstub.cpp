// Stand-in until the saving of orders joins the window: nothing is asked.
#include "frmselvan.h"

bool frmSelvan::AskSaveChanges() { return true; }
