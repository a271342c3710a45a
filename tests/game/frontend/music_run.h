#pragma once

#include <string>
#include <vector>

#include "game/tables/game.h"
#include "tests/game/player/player_run.h"

namespace vtest {

// The program over the player area's test data (room P1: the Player on a floor, the
// MenuController its create makes) with the music controller's events installed, ALSOFT's null
// device playing. The music files the tracks name are short Ogg tones written into the working
// folder; the state file is "Settings\Music.vmk" and the music volume 0.4 unless a case says so.
class MusicRun : public PlayerRun
{
protected:
    MusicRun();

    // The music controller made at (0, 0) and the settings the boot would have made: the music
    // volume, the state file's path. For the scenario's first frame.
    static game::Self makeController();
    // The lines the sound observer was told from the n-th on, but the stops of the Player's slide
    // loops (every step); musicFrom: only those of the music tracks and groups.
    std::vector<std::string> soundsFrom(size_t n) const;
    std::vector<std::string> musicFrom(size_t n) const;
    // The text of a file of the working folder; "" when it is missing.
    static std::string fileText(const std::string& relative);
    static void writeFile(const std::string& relative, const std::string& text);
    // Whether the track plays, as the sound manager knows it; its group, maximum volume and looping.
    struct TrackState
    {
        bool known = false;
        bool playing = false;
        int32_t group = -1;
        float maxVolume = 0.0f;
        bool loop = false;
    };
    static TrackState trackState(int32_t id);

    static constexpr double kMusicVolume = 0.4;
    static constexpr char kStateFile[] = "Settings/Music.vmk";
};

} // namespace vtest
