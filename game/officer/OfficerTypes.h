#pragma once

// Registers officer selection's component types (scene and template files name them).
void RegisterOfficerTypes();
