#pragma once

// The story's own words that the game's data does not carry: e-mails, case notes, callers'
// captions and surnames, four conversation script names and the commentary tokens. Every text
// here is a neutral placeholder in the form the game expects; replacing this file's texts changes
// no logic. The room codes reach them only through the names below.

namespace story::content {

// An e-mail on a level's laptop, shown as "From: <from>#To: <to>##Subject: <subject>##<body>".
struct Email
{
    const char16_t* from;
    const char16_t* to;
    const char16_t* subject;
    const char16_t* body;
};

// One per mission level and trial level that has a laptop; room 60 has two, told apart by the
// story flag of the rival company's debriefing line.
extern const Email kActOne1Email, kActOne2Email, kActOne3Email, kActOne5Email;
extern const Email kActTwo1Email, kActTwo2Email, kActTwo3Email, kActTwo4Email;
extern const Email kActThree1Email, kActThree1EmailCorpLine, kActThree2Email;
extern const Email kActCorp1Email, kActCorp2Email, kActCorp3Email, kActCorp4Email;
extern const Email kActPolice1Email, kActPolice2Email, kActPolice3Email, kActPolice4Email, kActPolice5Email;
extern const Email kTrialDezedaviEmail, kTrialHandgunEmail, kTrialZozezazedezLaptopEmail, kTrialZevizovoreEmail;

// Case notes, one text per story stretch; the fourth rival-company calls have two variants.
extern const char16_t kIntroNotes[], kActOneNotes[], kActTwoNotes[], kActThreeNotes[], kPoliceNotes[];
extern const char16_t kCorpNotes[], kCorp4Notes[], kCorp4NotesCorpLine[], kCorpOfferNotes[];

// Callers' captions ("full name#title") and the surnames that serve as speaker names.
extern const char16_t kClientCaption[], kAnalystCaption[], kHusbandCaption[], kPoliceChiefCaption[];
extern const char16_t kCorpChiefCaption[];
extern const char16_t kHusbandSurname[], kPoliceChiefSurname[], kCorpChiefSurname[];

// The conversation scripts whose names carry a story character's name.
extern const char16_t kHusbandIntroScript[], kHusbandDebriefScript[], kCorpOfferScript[], kCorpOfferDebriefScript[];

// The commentary clips' tokens: first commentator, second commentator, composer.
extern const char16_t kCommentaryTokenA[], kCommentaryTokenB[], kCommentaryTokenC[];

} // namespace story::content
