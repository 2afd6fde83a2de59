#pragma once

// Registers the images and style sheets of the call widgets. The area is a
// static archive, which drops resource objects nobody references, so every
// widget that reads them calls this first; repeated calls do nothing.
void initCallsResources();
