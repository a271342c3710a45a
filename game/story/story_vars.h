#pragma once

// The instance variables the story's code and its least forms touch, by role.

namespace var {
enum : int
{
    // MenuController
    menu_page = 132,
    next_room = 284,
    display_reapply = 422,
    menu_open = 485,
    menu_room = 516,
    menu_track_changed = 576,
    first_play = 682,
    display_reset = 686,
    // MissionResults
    police_time = 127,
    objective_kind = 270,
    // MusicController
    current_track = 131,
    track_changed = 383,
    ambience_volume_a = 429,
    ambience_volume_b = 430,
    ambience_on = 502,
    // Player
    trial_run = 222,
    conversation_script = 552,
    held_gadget_charge = 690,
    held_handgun = 970,
    held_bullets = 971,
    held_didudevora = 972,
    held_devedidaviza = 973,
    held_vodivarudo = 974,
    held_zevizovore = 975,
    held_dezedavi = 976,
    held_ruduzezer = 977,
    held_zozezazedez = 978,
    // the self of swear_filter
    filtered_text = 204,
    // PhoneCallScreen
    close_label = 236,
    caller_short_name = 642,
    case_notes = 644,
    caller_portrait = 766,
    caller_caption = 767,
    // CommentaryCharacter
    commentary_clip = 102,
    // LevelExit
    laptop_count = 423,
    exit_room = 433,
    // ObjectiveLaptop
    email_text = 307,
};
} // namespace var
