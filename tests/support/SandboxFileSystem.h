#pragma once

#include "platform/SandboxFileSystem.h"
#include "platform/ToolLocations.h"

namespace tovr::test {

// The fixture Macs' file system is the engine's sandbox, shared with the demo Mac.
using tovr::SandboxFileSystem;

// Where the tools keep their files on a Mac whose login shell moves none of them.
inline ToolLocations usualPlaces() {
    return {};
}

} // namespace tovr::test
