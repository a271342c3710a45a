#include "game/rooms/room_codes.h"

// Creation codes of the mission levels, trial levels, calls, story scenes and picture screens.

// Room 41, debriefing call: first mission's debriefing by the client, then the hub.
void ActOne1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 49, mission level: first mission of act one.
void ActOne1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 53, mission level: fifth mission of act one.
void ActOne5RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 59, mission level: first mission of act two.
void ActTwo1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 60, mission level: first mission of act three; next room by the act-three choice.
void ActThree1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 61, mission level: fourth mission of act two.
void ActTwo4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 62, mission level: first mission for the rival company.
void ActCorp1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 63, mission level: third police mission.
void ActPolice3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 65, mission level: second rival-company mission.
void ActCorp2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 66, mission level: third rival-company mission.
void ActCorp3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 67, mission level: fourth rival-company mission.
void ActCorp4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 74, mission level: second mission of act two.
void ActTwo2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 76, mission level: third mission of act two.
void ActTwo3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 79, mission level: fourth mission of act one.
void ActOne4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 81, mission level: second police mission.
void ActPolice2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 84, mission level: fifth police mission.
void ActPolice5RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 87, mission level: final mission.
void ActThree2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 88, introduction level: level exit reset, ambience, first level state opened, commentary.
void IntroRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 91, mission level: second mission of act one.
void ActOne2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 92, mission level: third mission of act one.
void ActOne3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 94, trial level: one gadget granted, charge set, trial flag.
void TrialZozezazedezRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 95, trial level: one gadget granted, full charge, trial flag.
void TrialDidudevoraRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 97, trial level: gadget, trial flag, stat-log entry, e-mail.
void TrialHandgunRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 98, trial level: gadget, charge, trial flag, stat-log entry, e-mail.
void TrialZozezazedezLaptopRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 99, trial level: gadget, charge, trial flag, stat-log entry, e-mail.
void TrialZevizovoreRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 100, trial level: gadget, charge, trial flag.
void TrialRuduzezerRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 101, trial level: gadget, charge, trial flag, stat-log entry, e-mail.
void TrialDezedaviRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 103, briefing call: first mission of act one.
void ActOne1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 105, epilogue: epilogue call, game marked completed, theme music.
void EpilogueRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 106, briefing call: second mission of act one.
void ActOne2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 107, briefing call: third mission of act one.
void ActOne3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 108, debriefing call: end of act one.
void ActOne5DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 109, debriefing call: introduction level's debriefing; theme music lowered.
void IntroDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 111, briefing call: first mission of act two.
void ActTwo1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 112, debriefing call: first mission of act two.
void ActTwo1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 113, briefing call: second mission of act two.
void ActTwo2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 114, debriefing call: second mission of act two.
void ActTwo2DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 115, briefing call: third mission of act two.
void ActTwo3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 116, debriefing call: third mission of act two.
void ActTwo3DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 117, briefing call: fourth mission of act two.
void ActTwo4BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 118, debriefing call: end of act two, leads to room 119.
void ActTwo4DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 119, introduction call: act three, the client's husband, leads to room 120.
void ActThreeHusbandIntroRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 120, introduction call: act three, the client.
void ActThreeMarloIntroRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 122, debriefing call: act three, the husband's side (redirects to room 123 when the act-three
// choice is the client's).
void ActThreeHusbandDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 123, debriefing call: act three, the client's side (redirects to room 122 when the choice is
// the husband's).
void ActThreeMarloDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 124, briefing call: first police mission (anonymous client).
void ActPolice1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 125, debriefing call: first police mission.
void ActPolice1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 126, briefing call: second police mission.
void ActPolice2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 127, debriefing call: second police mission.
void ActPolice2DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 128, briefing call: third police mission.
void ActPolice3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 129, debriefing call: third police mission.
void ActPolice3DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 130, briefing call: fourth police mission.
void ActPolice4BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 131, debriefing call: fourth police mission.
void ActPolice4DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 132, briefing call: fifth police mission.
void ActPolice5BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 133, debriefing call: fifth police mission, one of two scripts.
void ActPolice5DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 134, briefing call: first rival-company mission.
void ActCorp1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 135, debriefing call: first rival-company mission.
void ActCorp1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 136, briefing call: second rival-company mission.
void ActCorp2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 137, debriefing call: second rival-company mission.
void ActCorp2DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 138, briefing call: third rival-company mission.
void ActCorp3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 139, debriefing call: third rival-company mission.
void ActCorp3DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 141, debriefing call: fourth rival-company mission.
void ActCorp4DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 142, briefing call: fourth rival-company mission.
void ActCorp4BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 144, debriefing call: after the rival company's own offer.
void CorpOfferDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 145, briefing call: the rival company's own offer, leads to room 144.
void CorpOfferRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 146, briefing call: the rival company's offer about the client.
void CorpMarloBriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 150, introduction level, second part: level exit reset, next room 152.
void IntroPart2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 152 and 161, story scene: player hidden and weightless, movement state cleared.
void StorySceneRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 154, picture screen: player hidden, first picture.
void PictureScreen1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 155, picture screen: player hidden, second picture.
void PictureScreen2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 156, picture screen: player hidden, third picture.
void PictureScreen3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 157, briefing call: fifth mission of act one.
void ActOne5BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 158, mission level: first police mission.
void ActPolice1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}

// Room 159, mission level: fourth police mission.
void ActPolice4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
}
