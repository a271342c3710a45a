/*
 * Defines the fixed texts that the story's code reaches by name, from laptop e-mails and case
 * notes to captions, script names and commentary tokens. Nothing here runs: the entries are
 * constants over string literals, so their pointers stay valid for the whole program and nobody
 * frees them. The header's extern declarations give them external linkage; without the include, a
 * const at namespace level would be private to this file and its users would fail to link.
 */
#include "game/story/story_content.h"

// PLACEHOLDER story content: every text below stands in for the story's own and may be replaced
// as it is, keeping its form ("#" breaks a line; a caption is "full name#title"; a script name
// ends ".vmc").

namespace story::content {

// The four fields are filled by position: sender, recipient, subject, body. They share one type,
// so two swapped texts still compile and simply show in the wrong place. Labels and breaks are not
// part of the fields; this one is shown as "From: [placeholder sender]#To: [placeholder
// recipient]##Subject: " and so on, where "##" leaves an empty line.
const Email kActOne1Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActOne1]",
                      u"[placeholder e-mail of ActOne1]"};
const Email kActOne2Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActOne2]",
                      u"[placeholder e-mail of ActOne2]"};
const Email kActOne3Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActOne3]",
                      u"[placeholder e-mail of ActOne3]"};
// The numbers follow the missions, not a running count: there is no e-mail for ActOne4, so code
// must not step through them by number.
const Email kActOne5Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActOne5]",
                      u"[placeholder e-mail of ActOne5]"};
const Email kActTwo1Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActTwo1]",
                      u"[placeholder e-mail of ActTwo1]"};
const Email kActTwo2Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActTwo2]",
                      u"[placeholder e-mail of ActTwo2]"};
const Email kActTwo3Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActTwo3]",
                      u"[placeholder e-mail of ActTwo3]"};
const Email kActTwo4Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActTwo4]",
                      u"[placeholder e-mail of ActTwo4]"};
const Email kActThree1Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActThree1]",
                      u"[placeholder e-mail of ActThree1]"};
// The second e-mail of room 60. The story flag picks between this and kActThree1Email, so a change
// to what both should say has to be made twice.
const Email kActThree1EmailCorpLine{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActThree1 (variant)]",
                      u"[placeholder e-mail of ActThree1 (variant)]"};
const Email kActThree2Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActThree2]",
                      u"[placeholder e-mail of ActThree2]"};
const Email kActCorp1Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActCorp1]",
                      u"[placeholder e-mail of ActCorp1]"};
const Email kActCorp2Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActCorp2]",
                      u"[placeholder e-mail of ActCorp2]"};
const Email kActCorp3Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActCorp3]",
                      u"[placeholder e-mail of ActCorp3]"};
const Email kActCorp4Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActCorp4]",
                      u"[placeholder e-mail of ActCorp4]"};
const Email kActPolice1Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActPolice1]",
                      u"[placeholder e-mail of ActPolice1]"};
const Email kActPolice2Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActPolice2]",
                      u"[placeholder e-mail of ActPolice2]"};
const Email kActPolice3Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActPolice3]",
                      u"[placeholder e-mail of ActPolice3]"};
const Email kActPolice4Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActPolice4]",
                      u"[placeholder e-mail of ActPolice4]"};
const Email kActPolice5Email{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject ActPolice5]",
                      u"[placeholder e-mail of ActPolice5]"};
// The trials' e-mails have the same four fields as the missions' and differ only in being named
// after their trial.
const Email kTrialDezedaviEmail{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject TrialDezedavi]",
                      u"[placeholder e-mail of TrialDezedavi]"};
const Email kTrialHandgunEmail{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject TrialHandgun]",
                      u"[placeholder e-mail of TrialHandgun]"};
const Email kTrialZozezazedezLaptopEmail{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject TrialZozezazedezLaptop]",
                      u"[placeholder e-mail of TrialZozezazedezLaptop]"};
const Email kTrialZevizovoreEmail{u"[placeholder sender]", u"[placeholder recipient]", u"[placeholder subject TrialZevizovore]",
                      u"[placeholder e-mail of TrialZevizovore]"};

// Plain arrays rather than a struct, since a note is one text. The header declares them without a
// length, so other files cannot take their sizeof and must rely on the closing zero.
const char16_t kIntroNotes[] = u"[placeholder case notes: introduction]";
const char16_t kActOneNotes[] = u"[placeholder case notes: act one]";
const char16_t kActTwoNotes[] = u"[placeholder case notes: act two]";
const char16_t kActThreeNotes[] = u"[placeholder case notes: act three]";
const char16_t kPoliceNotes[] = u"[placeholder case notes: police]";
const char16_t kCorpNotes[] = u"[placeholder case notes: rival company]";
const char16_t kCorp4Notes[] = u"[placeholder case notes: rival company, fourth mission]";
// Stands in place of kCorp4Notes, not after it, so each of the two must read as a complete note.
const char16_t kCorp4NotesCorpLine[] = u"[placeholder case notes: rival company, fourth mission (variant)]";
const char16_t kCorpOfferNotes[] = u"[placeholder case notes: rival company's offer]";

// One "#" parts the two halves: here "Marlo [placeholder surname]" is the name and "[placeholder
// title]" the title. A further "#" inside either half would add another break.
const char16_t kClientCaption[] = u"Marlo [placeholder surname]#[placeholder title]";
const char16_t kAnalystCaption[] = u"Dellwin [placeholder surname]#[placeholder title]";
// This caption and the next two hold the same text for now, so code must tell the callers apart by
// something other than the caption.
const char16_t kHusbandCaption[] = u"[placeholder full name]#[placeholder title]";
const char16_t kPoliceChiefCaption[] = u"[placeholder full name]#[placeholder title]";
const char16_t kCorpChiefCaption[] = u"[placeholder full name]#[placeholder title]";
// Kept apart from the captions and not cut out of them: renaming a caller means changing both the
// caption and the surname. The client and the analyst have no surname constant here.
const char16_t kHusbandSurname[] = u"Husbandsurname";
const char16_t kPoliceChiefSurname[] = u"Chiefsurname";
const char16_t kCorpChiefSurname[] = u"Corpsurname";
// A script's name, not words for the player, so it carries its ending in full and has no "#".
const char16_t kHusbandIntroScript[] = u"ActThreeHusbandIntro.vmc";
const char16_t kHusbandDebriefScript[] = u"ActThreeHusbandDebrief.vmc";
const char16_t kCorpOfferScript[] = u"CorpChiefBrief.vmc";
const char16_t kCorpOfferDebriefScript[] = u"CorpChiefDebrief.vmc";
const char16_t kCommentaryTokenA[] = u"CommentatorA";
const char16_t kCommentaryTokenB[] = u"CommentatorB";
const char16_t kCommentaryTokenC[] = u"Composer";

} // namespace story::content
