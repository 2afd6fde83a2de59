#pragma once

class QIcon;
class QString;

// Registers the images and style sheets of the call widgets. The area is a
// static archive, which drops resource objects nobody references, so every
// widget that reads them calls this first; repeated calls do nothing.
void initCallsResources();

// An image of the call widgets as an icon, decoded once for the program and
// shared by every widget that shows it: a line opened for each call would
// otherwise decode all its button pictures again.
const QIcon &callsIcon(const QString &path);
