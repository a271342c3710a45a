// The front end's scripts that the story's rooms call, and the devices' link_undo_forget, in their
// least form until their own modules hold them: each does what the rooms rely on; those whose
// work lies elsewhere (the pause menu, the sound extension) record their call in the log.
#include "app/instance_builtins.h"
#include "app/room_builtins.h"
#include "app/sound_builtins.h"
#include "engine/core/log.h"
#include "game/story/story.h"
#include "game/story/story_vars.h"
#include "game/tables/globals.h"
#include "game/tables/objects.h"
#include "game/tables/sounds.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

namespace story {
namespace {

constexpr int kWindowedWidth = 1024;
constexpr int kWindowedHeight = 600;

// The resolution file, one value a line: windowed width, windowed height, windowed flag and,
// from later versions on, the vertical-sync flag.
constexpr int kResolutionLines = 4;
constexpr int kResolutionGlobals[kResolutionLines] = {glb::chosen_width, glb::chosen_height, glb::full_screen,
                                                      glb::vertical_sync};
constexpr char16_t kResolutionFile[] = u"Settings\\Resolution.txt";

void recordLeastForm(const char* name)
{
    Vudad::printMessage(Vudad::MessageInfo, "%s (least form)\n", name);
}

// The window size follows the chosen size when windowed, the display's otherwise.
void fitWindowToChoice()
{
    const bool windowed = global(glb::full_screen).is_true();
    global(glb::screen_width).assign(global(windowed ? glb::chosen_width : glb::display_width));
    global(glb::screen_height).assign(global(windowed ? glb::chosen_height : glb::display_height));
}

} // namespace

void ambience_loops_start()
{
    if (!anyInstance(obj::MusicController))
        return;
    objectVar(obj::MusicController, var::ambience_on).assign_int(1);
    for (const gml::GMLVarHandle* loop : {&snd::constant::AmbienceLoop1, &snd::constant::AmbienceLoop2}) {
        gml::sound_loop(*loop);
        gml::sound_volume(*loop, 0.0);
    }
    objectVar(obj::MusicController, var::ambience_volume_a).assign_int(0);
    objectVar(obj::MusicController, var::ambience_volume_b).assign_int(0);
}

// Without the menu page: the options menu is the front end's.
void display_reset_defaults()
{
    recordLeastForm("display_reset_defaults");
    objectVar(obj::MenuController, var::display_reset).assign_int(1);
    global(glb::full_screen).assign_int(0);
    global(glb::screen_width).assign(global(glb::display_width));
    global(glb::screen_height).assign(global(glb::display_height));
    global(glb::chosen_width).assign_int(kWindowedWidth);
    global(glb::chosen_height).assign_int(kWindowedHeight);
    global(glb::vertical_sync).assign_int(0);
}

// Without applying the display mode: the front end's. A short file keeps the values it lacks.
void display_settings_load()
{
    recordLeastForm("display_settings_load");
    const std::u16string path = global(glb::save_root).as_string() + kResolutionFile;
    if (!gml::file_exists(path)) {
        display_reset_defaults();
        return;
    }
    const gml::GMLVarHandle file = gml::file_text_open_read(path);
    for (int line = 0; line < kResolutionLines && !gml::file_text_eof(file); ++line) {
        global(kResolutionGlobals[line]).assign_real(gml::real(text(gml::file_text_read_string(file))));
        gml::file_text_readln(file);
    }
    gml::file_text_close(file);
    fitWindowToChoice();
}

// Without the menu: records the call, raises the menu-open flag.
void game_pause(Self, Self)
{
    recordLeastForm("game_pause");
    objectVar(obj::MenuController, var::menu_open).assign_int(1);
}

void keys_set_defaults()
{
    constexpr int kAlt = 18, kShift = 16, kRight = 39, kLeft = 37, kUp = 38, kDown = 40;
    constexpr std::pair<int, int> kBindings[] = {
        {glb::key_dedazirav, kAlt}, {glb::key_aim, kShift},      {glb::key_right, 'D'},      {glb::key_left, 'A'},
        {glb::key_up, 'W'},         {glb::key_down, 'S'},        {glb::key_pan_right, kRight}, {glb::key_pan_left, kLeft},
        {glb::key_pan_up, kUp},     {glb::key_pan_down, kDown}};
    for (const auto& [key, code] : kBindings)
        global(key).assign_int(code);
}

void music_set_track(const gml::GMLVarHandle& track)
{
    if (!anyInstance(obj::MusicController))
        return;
    gml::GMLVarHandle& current = objectVar(obj::MusicController, var::current_track);
    if (equal(current, track))
        return;
    current.assign(track);
    objectVar(obj::MusicController, var::track_changed).assign_int(1);
    objectVar(obj::MenuController, var::menu_track_changed).assign_int(1);
}

void music_state_file_delete()
{
    const std::u16string& path = global(glb::music_state_file_path).as_string();
    if (gml::file_exists(path))
        gml::file_delete(path);
}

// A plain room request: fitting the view to the chosen size is the front end's.
void room_goto_scaled(const gml::GMLVarHandle& room)
{
    Vudad::printMessage(Vudad::MessageInfo, "room_goto_scaled %d (least form)\n", room.to_int());
    gml::room_goto(room.as_room());
}

// The 111 definitions into their globals; without the sound extension there is nothing to check.
void sound_ext_define_all()
{
    for (int definition = glb::def_FMODAllStop; definition <= glb::def_FMODUpdateTakeOverWhileLocked; ++definition)
        global(definition).assign(gml::GMLVarHandle::none());
}

double sound_ext_init(const gml::GMLVarHandle&, const gml::GMLVarHandle&)
{
    return 0.0;
}

void link_undo_forget()
{
    global(glb::link_undo_device).assign(gml::GMLVarHandle::none());
    global(glb::link_undo_previous).assign(gml::GMLVarHandle::none());
    global(glb::link_undo_cost).assign_int(0);
}

} // namespace story
