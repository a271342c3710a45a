#pragma once

namespace shell {

// The game's fourteen scene render pass types. Effects carry passes of these names; the shell
// selects "ZT_BlendNormal", "ZT_BlendAdditive" and "ZT_BlendSubtractive" by name.
constexpr unsigned kGameRenderPassTypeCount = 14;

// Lists them in declaration order, each at the head of the pass-type list; a name already listed
// is not listed again. The application installs this for the engine's static objects, so the
// types exist when engine start numbers them.
void registerGameRenderPassTypes();

} // namespace shell
