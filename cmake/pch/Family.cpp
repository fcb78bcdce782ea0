// Compiled only so that its target builds the precompiled header a family of targets shares
// (pellix_precompile_headers in cmake/Pellix.cmake).
