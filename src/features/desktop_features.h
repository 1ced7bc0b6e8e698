#pragma once

// Registers every feature's shell objects and destination pages; once per process, before the first
// shell is built. Calling it again changes nothing.
void registerDesktopFeatures();
