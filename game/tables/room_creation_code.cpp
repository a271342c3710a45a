/*
 * Maps room indices to their creation code through one constant table. roomCodes() fills the table
 * by room constant, RoomCreationCodeTable holds the result, and GetRoomCreationCode() adds the
 * range check that direct indexing lacks. The two instance functions share the signature style but
 * do not use the table: one forwards to the other, which answers null.
 */
#include "game/tables/room_creation_code.h"

#include "game/rooms/room_codes.h"
#include "names/rooms.h"

namespace {

// Being constexpr, this can be evaluated at compile time, so the table need not depend on the
// order in which run-time initialisers run.
constexpr std::array<EventFunction, kRoomCreationCodeCount> roomCodes()
{
    // The braces set the slots to null, and a room without a row below keeps that null as its "no
    // code" answer.
    std::array<EventFunction, kRoomCreationCodeCount> table{};
    // Rows are placed by index, so their order here carries no meaning: ActTwo4 stands above
    // ActTwo2, for example. A new room's constant must lie below kRoomCreationCodeCount, because
    // operator[] of std::array promises no range check; two rows with the same index would leave
    // the later function in place.
    table[rm::Boot] = BootRoomCode;
    table[rm::Hub] = HubRoomCode;
    table[rm::ActOne1Debrief] = ActOne1DebriefRoomCode;
    table[rm::ActOne1] = ActOne1RoomCode;
    table[rm::ActOne5] = ActOne5RoomCode;
    table[rm::ActTwo1] = ActTwo1RoomCode;
    table[rm::ActThree1] = ActThree1RoomCode;
    table[rm::ActTwo4] = ActTwo4RoomCode;
    table[rm::ActCorp1] = ActCorp1RoomCode;
    table[rm::ActPolice3] = ActPolice3RoomCode;
    table[rm::ActCorp2] = ActCorp2RoomCode;
    table[rm::ActCorp3] = ActCorp3RoomCode;
    table[rm::ActCorp4] = ActCorp4RoomCode;
    table[rm::ActTwo2] = ActTwo2RoomCode;
    table[rm::ActTwo3] = ActTwo3RoomCode;
    table[rm::ActOne4] = ActOne4RoomCode;
    table[rm::ActPolice2] = ActPolice2RoomCode;
    table[rm::ActPolice5] = ActPolice5RoomCode;
    table[rm::ActThree2] = ActThree2RoomCode;
    table[rm::Intro] = IntroRoomCode;
    table[rm::ActOne2] = ActOne2RoomCode;
    table[rm::ActOne3] = ActOne3RoomCode;
    table[rm::TrialZozezazedez] = TrialZozezazedezRoomCode;
    table[rm::TrialDidudevora] = TrialDidudevoraRoomCode;
    table[rm::TrialHandgun] = TrialHandgunRoomCode;
    table[rm::TrialZozezazedezLaptop] = TrialZozezazedezLaptopRoomCode;
    table[rm::TrialZevizovore] = TrialZevizovoreRoomCode;
    table[rm::TrialRuduzezer] = TrialRuduzezerRoomCode;
    table[rm::TrialDezedavi] = TrialDezedaviRoomCode;
    table[rm::Editor] = EditorRoomCode;
    table[rm::ActOne1Brief] = ActOne1BriefRoomCode;
    table[rm::Results] = ResultsRoomCode;
    table[rm::Epilogue] = EpilogueRoomCode;
    table[rm::ActOne2Brief] = ActOne2BriefRoomCode;
    table[rm::ActOne3Brief] = ActOne3BriefRoomCode;
    table[rm::ActOne5Debrief] = ActOne5DebriefRoomCode;
    table[rm::IntroDebrief] = IntroDebriefRoomCode;
    table[rm::ActTwo1Brief] = ActTwo1BriefRoomCode;
    table[rm::ActTwo1Debrief] = ActTwo1DebriefRoomCode;
    table[rm::ActTwo2Brief] = ActTwo2BriefRoomCode;
    table[rm::ActTwo2Debrief] = ActTwo2DebriefRoomCode;
    table[rm::ActTwo3Brief] = ActTwo3BriefRoomCode;
    table[rm::ActTwo3Debrief] = ActTwo3DebriefRoomCode;
    table[rm::ActTwo4Brief] = ActTwo4BriefRoomCode;
    table[rm::ActTwo4Debrief] = ActTwo4DebriefRoomCode;
    table[rm::ActThreeHusbandIntro] = ActThreeHusbandIntroRoomCode;
    table[rm::ActThreeMarloIntro] = ActThreeMarloIntroRoomCode;
    table[rm::ActThreeHusbandDebrief] = ActThreeHusbandDebriefRoomCode;
    table[rm::ActThreeMarloDebrief] = ActThreeMarloDebriefRoomCode;
    table[rm::ActPolice1Brief] = ActPolice1BriefRoomCode;
    table[rm::ActPolice1Debrief] = ActPolice1DebriefRoomCode;
    table[rm::ActPolice2Brief] = ActPolice2BriefRoomCode;
    table[rm::ActPolice2Debrief] = ActPolice2DebriefRoomCode;
    table[rm::ActPolice3Brief] = ActPolice3BriefRoomCode;
    table[rm::ActPolice3Debrief] = ActPolice3DebriefRoomCode;
    table[rm::ActPolice4Brief] = ActPolice4BriefRoomCode;
    table[rm::ActPolice4Debrief] = ActPolice4DebriefRoomCode;
    table[rm::ActPolice5Brief] = ActPolice5BriefRoomCode;
    table[rm::ActPolice5Debrief] = ActPolice5DebriefRoomCode;
    table[rm::ActCorp1Brief] = ActCorp1BriefRoomCode;
    table[rm::ActCorp1Debrief] = ActCorp1DebriefRoomCode;
    table[rm::ActCorp2Brief] = ActCorp2BriefRoomCode;
    table[rm::ActCorp2Debrief] = ActCorp2DebriefRoomCode;
    table[rm::ActCorp3Brief] = ActCorp3BriefRoomCode;
    table[rm::ActCorp3Debrief] = ActCorp3DebriefRoomCode;
    table[rm::ActCorp4Debrief] = ActCorp4DebriefRoomCode;
    table[rm::ActCorp4Brief] = ActCorp4BriefRoomCode;
    table[rm::CorpOfferDebrief] = CorpOfferDebriefRoomCode;
    table[rm::CorpOffer] = CorpOfferRoomCode;
    table[rm::CorpMarloBrief] = CorpMarloBriefRoomCode;
    table[rm::IntroPart2] = IntroPart2RoomCode;
    table[rm::StoryScene] = StorySceneRoomCode;
    table[rm::PictureScreen1] = PictureScreen1RoomCode;
    table[rm::PictureScreen2] = PictureScreen2RoomCode;
    table[rm::PictureScreen3] = PictureScreen3RoomCode;
    table[rm::ActOne5Brief] = ActOne5BriefRoomCode;
    table[rm::ActPolice1] = ActPolice1RoomCode;
    table[rm::ActPolice4] = ActPolice4RoomCode;
    // The one row whose function is not named after its room: it shares StorySceneRoomCode with
    // rm::StoryScene, so a change to that function reaches both rooms.
    table[rm::StoryScene2] = StorySceneRoomCode;
    table[rm::ResolutionChooser] = ResolutionChooserRoomCode;
    return table;
}

} // namespace

// A const object at namespace scope has internal linkage by default; the extern declaration in the
// included header is what lets other files link to this one.
const std::array<EventFunction, kRoomCreationCodeCount> RoomCreationCodeTable = roomCodes();

EventFunction GetRoomCreationCode(int room)
{
    // The range is tested before the table is touched: 162 reads the last slot, while -1 and 163
    // answer null. A null result therefore does not tell a room without code from an index outside
    // the table.
    return room >= 0 && room < kRoomCreationCodeCount ? RoomCreationCodeTable[room] : nullptr;
}

// Kept as a plain forward, so the two names cannot give different answers; a change belongs in
// GetInstanceCreationCode().
EventFunction FindInstanceCreationCode(int room, int instanceId)
{
    return GetInstanceCreationCode(room, instanceId);
}

// Both arguments are ignored, so an unknown room or instance gets the same null as a known one.
EventFunction GetInstanceCreationCode(int room, int instanceId)
{
    return nullptr;
}
