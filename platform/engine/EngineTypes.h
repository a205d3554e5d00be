#pragma once

namespace Engine {

// The engine layer's registration function: the component and data types of
// platform/engine that files may name and copies may take. Every layer has
// one (RegisterXTypes in its own XTypes.cpp, the one file of the layer that
// includes ComponentRegistry.h); the app calls them all at start, lowest
// layer first. They last across engine resets, and calling one again does
// nothing.
void RegisterEngineTypes();

}  // namespace Engine
