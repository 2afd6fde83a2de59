#pragma once

// Registers the directory's images and style sheets; every class that
// shows one calls it first (the area is a static archive, whose resource
// objects are dropped unless something references them). Safe to call often.
void initDirectoryResources();
