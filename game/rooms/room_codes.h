/*
 * Declares the entry points of the rooms as free functions with one shared signature, so a caller
 * can hold them all in the same function-pointer type. Their bodies are split over three sources:
 * the boot room, the front rooms, and the missions with their calls, trials and scenes. Within a
 * group the declarations follow ascending room numbers, not the story. They sit in the global
 * namespace and take instance pointers, which keeps BootRoomCode apart from story::BootRoomCode
 * with its Self arguments. A definition whose parameter types differ would create another overload
 * and leave the declared function unresolved at link time.
 */
#pragma once

namespace gml {
// A forward declaration is enough here because the signatures use only pointers; a source that
// reaches into an instance needs the full class definition.
class GMLObjectInstance;
}

// The rooms' creation codes, one per room that has code (rooms 152 and 161 share one). Each runs
// once the room's instances are built, with two placeholder instances as self and other.

// The boot room.
void BootRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);

// The front rooms: resolution chooser, level editor, between-mission hub, mission results.
void HubRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void EditorRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ResultsRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// The story boot code leads here when there is neither a progress file nor
// Settings\Resolution.txt. By then it has set chooser_exit_room to the introduction room.
void ResolutionChooserRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);

// Mission levels, trial levels, calls, story scenes and picture screens.
void ActOne1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// A new game starts level_state_act_one_1 at 0, while the introduction, the other missions and the
// rival company's offers start at -1 (kLocked).
void ActOne1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne5RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// act_three_choice has a value from the boot on: it starts at 1, kActThreeClientSide, so reading
// it before the player has chosen gives the client's side.
void ActThree1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice5RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// The boot sets final_mission_police_time to 45 for each new game.
void ActThree2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// With no progress file but a display already chosen, the story boot code comes here in three
// cases: the new-game marker exists, there is no latest autosave, or loading that autosave fails.
void IntroRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void TrialZozezazedezRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// didudevora_owned starts a new game at -1, where handgun_owned starts at 0, so a bare non-zero
// test would pass before the gadget is owned.
void TrialDidudevoraRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void TrialHandgunRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void TrialZozezazedezLaptopRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void TrialZevizovoreRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void TrialRuduzezerRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void TrialDezedaviRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void EpilogueRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActOne5DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void IntroDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo2DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo3DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo4BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActTwo4DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActThreeHusbandIntroRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActThreeMarloIntroRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// This room and the next hand over to each other by act_three_choice. Their two conditions must
// stay opposites: if both held for one value, the rooms would send the player back and forth
// without end.
void ActThreeHusbandDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActThreeMarloDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice2DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice3DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice4BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice4DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice5BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice5DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp1BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp1DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp2BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp2DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp3BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp3DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// Room 141 is the debriefing and room 142 its briefing, so the pair stands here in reverse of play
// order.
void ActCorp4DebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActCorp4BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// Reversed as well: the offer in room 145 leads back to room 144.
void CorpOfferDebriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void CorpOfferRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void CorpMarloBriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void IntroPart2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// Serves rooms 152 and 161, so a change made for one scene also reaches the other unless it checks
// the current room.
void StorySceneRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void PictureScreen1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void PictureScreen2RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void PictureScreen3RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
// Room 157, far from its debriefing in room 108, because the list goes by number.
void ActOne5BriefRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice1RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
void ActPolice4RoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);
