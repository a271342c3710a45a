/*
 * The calls for a room's background slot are accepted here and change neither state nor screen.
 */
#include "app/room_background_renderer.h"

void RoomBackgroundRenderer::Init() {}

void RoomBackgroundRenderer::Setup(const RoomRecord* record, int32_t number) {}

void RoomBackgroundRenderer::Update() {}

void RoomBackgroundRenderer::Show() {}

void RoomBackgroundRenderer::Hide() {}

void RoomBackgroundRenderer::Draw(Vudad::PRendering::PRenderer& renderer) {}
