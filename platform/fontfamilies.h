#pragma once
// The windows' pixel geometry is made for the metrics of Arial and Verdana.
// Where those fonts are not installed, ask for faces with the same metrics by
// name, so that whichever other fonts a machine has never decide the looks.
// Call once after the application object exists, before any window.
void PinFontFamilies();
