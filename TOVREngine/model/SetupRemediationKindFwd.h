#pragma once

namespace tovr {

// The fix's kind without its list of kinds, for headers that only hold fixes: a new kind of fix
// then rebuilds what names the kinds, not everything that carries a fix.
enum class SetupRemediationKind;

} // namespace tovr
