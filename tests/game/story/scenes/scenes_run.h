/*
 * Builds a test fixture by layering replacement object and sprite records over whatever the base
 * fixture has prepared. The tables hold the data, and WithScenes writes them into the data set
 * during SetUp, before a test body runs. The same step serves two bases: ScenesRun for tests that
 * step frames with a player, ScenesDrawRun for tests that check draw cases.
 */
#pragma once

#include <algorithm>
#include <string>

#include "names/test_names.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tools/data_kit/data_source.h"

// The story's scenes and level objects in process over the devices area's records, with the
// objects they need and the sprites whose frame counts they wait for put in.

namespace vtest {

struct SceneObject
{
    int32_t object;
    int32_t parent;
    int32_t sprite;
};
// The conversations name SceneConversation as parent, so a test can address them together through
// it. An index of -1 means no parent or no sprite.
constexpr SceneObject kSceneObjects[] = {
    {obj::SceneConversation, -1, -1},       {obj::PhoneCallConversation, obj::SceneConversation, -1},
    {obj::OverheardCallConversation, obj::SceneConversation, -1},
    {obj::SceneConversation644, obj::SceneConversation, -1},
    {obj::MissionStartTrigger, -1, spr::PlayerJumpAim}, {obj::OpeningSequence, -1, spr::Sprite775},
    {obj::DoorSceneController, -1, spr::Sprite210},     {obj::AnimatedProp, -1, spr::Sprite546},
    {obj::EavesdropController, -1, spr::Sprite210},     {obj::EavesdropZone, -1, spr::Sprite49},
    {obj::TimeSkipTitle, -1, spr::Sprite49},            {obj::ControlPrompt, -1, -1},
    {obj::StaticProp, -1, spr::Sprite49},               {obj::MessageBox, -1, -1},
    {obj::FrontendDrawCase, -1, -1},                    {obj::Tackler, -1, spr::Sprite740},
    {obj::OpeningGlassPane, -1, spr::Sprite49},         {obj::BossGunman, -1, -1},
};
struct SceneFrames
{
    int32_t sprite;
    int32_t frames;
};
// Tests depend on these counts: PlayerJumpAim has 8 frames, and the mission trigger is expected to
// start at image_index 7, the last one.
constexpr SceneFrames kSceneSprites[] = {
    {spr::Sprite546, 24}, {spr::Sprite548, 26}, {spr::Sprite545, 8},     {spr::Sprite547, 6},
    {spr::Sprite722, 8},  {spr::Sprite724, 6},  {spr::Sprite775, 6},     {spr::PlayerJumpAim, 8},
    {spr::Sprite798, 6},  {spr::PlayerEavesdrop, 6}, {spr::Sprite552, 1}, {spr::Sprite551, 1},
    {spr::Sprite210, 1},  {spr::Sprite49, 1},   {spr::Sprite50, 1},
};
// The speech box test takes its speaker's height from this: at y 300 the sprite's top is 300 - 31
// = 269.
constexpr int32_t kSceneSpriteSide = 32;

template <class Run> class WithScenes : public Run
{
protected:
    void SetUp() override
    {
        Run::SetUp();
        // The base is a template parameter, so the inherited changeData is only found through
        // this.
        this->changeData([](Vellmark::DataKit::DataSet& data) {
            for (const SceneObject& record : kSceneObjects) {
                // Erasing first keeps one record per index, whether or not the data already had
                // it.
                std::erase_if(data.m_objects, [&](const auto& o) { return o.m_index == record.object; });
                data.m_objects.push_back({.m_index = record.object, .m_sprite = record.sprite,
                                          .m_parent = record.parent, .m_collision = 1});
            }
            // Relies on the title cards' indices being consecutive; any other object numbered
            // between them would be replaced too.
            for (int32_t card = obj::MissionTitleCard; card <= obj::MissionTitleCardActCorp5; ++card) {
                std::erase_if(data.m_objects, [&](const auto& o) { return o.m_index == card; });
                data.m_objects.push_back({.m_index = card});
            }
            constexpr int32_t side = kSceneSpriteSide;
            for (const SceneFrames& sprite : kSceneSprites) {
                std::erase_if(data.m_sprites, [&](const auto& s) { return s.m_index == sprite.sprite; });
                // The origin is bottom centre, (16, 31) for side 32, so an instance's y is its
                // sprite's lowest row.
                data.m_sprites.push_back({.m_index = sprite.sprite, .m_width = side, .m_height = side,
                                          .m_xOrigin = side / 2, .m_yOrigin = side - 1, .m_boxRight = side - 1,
                                          .m_boxBottom = side - 1, .m_frames = sprite.frames,
                                          .m_name = "spr_scene_" + std::to_string(sprite.sprite)});
            }
        });
    }
};
using ScenesRun = WithScenes<PlayerRun>;
using ScenesDrawRun = WithScenes<FrontendRun>;

} // namespace vtest
